#pragma once
// Standard input and standard output as the console sees them: whether each
// is redirected, as the run finds them at its start (a stream is the console
// only if it is a terminal), and, when they are, bytes read and written one
// at a time.

#include <cstdint>
#include <optional>

namespace console {

struct Redirection {
  bool inputRedirected = false;
  bool outputRedirected = false;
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
