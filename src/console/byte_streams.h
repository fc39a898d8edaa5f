#pragma once
// What the console needs of standard input and standard output when they
// are redirected: bytes read one at a time, and bytes written one at a time.

#include <cstdint>
#include <optional>

namespace console {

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
