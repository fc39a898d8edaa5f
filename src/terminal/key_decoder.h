#pragma once
// The key decoder: bytes from the terminal (UTF-8 text and the escape
// sequences of xterm-like terminals, tmux and screen, rxvt and the Linux
// console) turned into the PC key presses the keyboard hands out.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_event.h"

namespace terminal {

// The rest of a sequence that the decoder takes without holding its bytes:
// a control sequence too long to be any key's, or a control string.
enum class SkippedSequence { none, controlSequence, controlString };

class KeyDecoder {
 public:
  // How long a lone Esc waits for the rest of a sequence.
  static constexpr std::chrono::milliseconds escapeTimeout{25};

  // Takes bytes read from the terminal at the given monotonic time.
  void feed(std::string_view bytes, std::chrono::nanoseconds now);
  // Resolves an incomplete sequence whose timeout has passed by now (a lone
  // Esc becomes the Esc key).
  void expire(std::chrono::nanoseconds now);
  // When the incomplete sequence held now times out, if there is one.
  std::optional<std::chrono::nanoseconds> deadline() const;
  // The next decoded key press.
  std::optional<console::KeyEvent> take() {
    if (!hasKey()) return std::nullopt;
    const console::KeyEvent key = decoded_[taken_++];
    emptyOnceAllTaken();
    return key;
  }
  // The decoded key presses of printable ASCII characters (32 to 126) at the
  // front, as many as fit into `into`; their number.
  std::size_t takeText(std::span<char> into);
  // Whether take() has a key press to give now.
  bool hasKey() const { return taken_ < decoded_.size(); }
  // Forgets decoded keys and any partial sequence.
  void clear();

 private:
  // Decodes the pending bytes into key presses as far as they go; with
  // timedOut, no more bytes are coming for the sequence they start.
  void decode(bool timedOut);
  void emptyOnceAllTaken() {
    if (taken_ < decoded_.size()) return;
    decoded_.clear();
    taken_ = 0;
  }

  std::string pending_;  // bytes of a key not yet complete (at most one key's)
  SkippedSequence skipping_ = SkippedSequence::none;  // what the coming bytes continue
  std::chrono::nanoseconds lastByteTime_{};  // when the last byte of an unfinished key came
  // Keys decoded and not yet taken: decoded_ from taken_ on. A vector taken
  // by index, emptied once all are taken, costs no allocation a key.
  std::vector<console::KeyEvent> decoded_;
  std::size_t taken_ = 0;
};

}  // namespace terminal
