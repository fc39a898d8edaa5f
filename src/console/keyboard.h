#pragma once
// The Keyboard: key presses handed out one at a time, in typing order.
//
// Keys wait in the key source's type-ahead queue; a look moves the next one
// into a one-key hold, discarding it on the way if it is an extended key the
// program does not recognise (or one of the character codes the PC keyboard
// never delivers). With redirected standard input every read takes one byte
// of it instead, and the type-ahead queue is not used.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "console/console.h"
#include "console/key_event.h"
#include "console/key_source.h"
#include "console/standard_streams.h"

namespace console {

class Keyboard {
 public:
  Keyboard(KeySource& keys, ByteSource& standardInput, bool inputRedirected, Console& console)
      : keys_(keys),
        standardInput_(standardInput),
        inputRedirected_(inputRedirected),
        console_(console) {}

  // Empty when no key is waiting; one character for a character key; code 0
  // and the key code for a recognised extended key. With redirected input,
  // waits for a byte and ends the run at the end of the input.
  std::string pollKey();
  KeyEvent waitKey();
  bool keyWaiting();
  // The printable ASCII characters (32 to 126) typed ahead, as far as they
  // go unbroken, at most into.size(): each a key press that waitKey would
  // have given next. None with redirected input.
  std::size_t takeText(std::span<char> into);
  // Sleeps until a key may be waiting, showing the screen first: the menu's
  // key wait calls this between polls.
  void idle();
  void discardTypeAhead();
  // Discards the type-ahead, then waits for any one key press and takes it.
  void waitAnyKeyPress();

 private:
  static bool recognised(KeyEvent key);
  bool look();
  std::optional<std::uint8_t> readStandardInput();

  KeySource& keys_;
  ByteSource& standardInput_;
  bool inputRedirected_;
  Console& console_;
  std::optional<KeyEvent> held_;
};

}  // namespace console
