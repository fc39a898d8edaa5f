#pragma once
// What the keyboard needs of the terminal: its key presses, queued as they
// are typed.

#include <cstddef>
#include <optional>
#include <span>

#include "console/key_event.h"

namespace console {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next queued key press, or nothing when none is queued now; end of
  // input, every time, once the keyboard has gone for good. Never waits.
  // May give extended keys that the keyboard does not recognise.
  virtual std::optional<KeyEvent> takeKey() = 0;
  // Takes the text at the front of the queue, the key presses of printable
  // ASCII characters (32 to 126), as many as fit, into `into`; their number.
  // Each is a key press as takeKey would give it, so that a paste's text
  // costs one call instead of one a key. A source with no such shortcut
  // gives none: its keys then all come through takeKey.
  virtual std::size_t takeText(std::span<char> /*into*/) { return 0; }
  // Sleeps until a key press may be queued; returns at once while one is
  // (it may also return early, for example when a partly received escape
  // sequence has timed out).
  virtual void awaitKey() = 0;
  // Drops every key press queued so far.
  virtual void discardTypeAhead() = 0;
};

}  // namespace console
