#pragma once
// What the keyboard needs of the world: the key presses of the terminal,
// queued as they are typed, and the bytes of a redirected standard input.

#include <cstdint>
#include <optional>

#include "console/key_event.h"

namespace console {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next queued key press, or nothing when none is queued now; end of
  // input, every time, once the keyboard has gone for good. Never waits.
  // May give extended keys that the keyboard does not recognise.
  virtual std::optional<KeyEvent> takeKey() = 0;
  // Sleeps until a key press may be queued; returns at once while one is
  // (it may also return early, for example when a partly received escape
  // sequence has timed out).
  virtual void awaitKey() = 0;
  // Drops every key press queued so far.
  virtual void discardTypeAhead() = 0;
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte, waiting for it; nothing at the end of the input.
  virtual std::optional<std::uint8_t> readByte() = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(std::uint8_t byte) = 0;
};

}  // namespace console
