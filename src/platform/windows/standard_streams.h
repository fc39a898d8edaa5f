#pragma once
// Standard input and output: whether each is redirected (a handle is the
// console only if it is a character device that has a console mode: a
// file, a pipe or NUL counts as redirected), and their bytes, straight
// through the system's handles. The C runtime is not asked: its isatty()
// is true for NUL too, and its text mode would turn "\n" into "\r\n" and
// take ^Z for the end of the input.

#include "console/standard_streams.h"

namespace platform::windows {

console::Redirection redirection();

class StandardInput final : public console::ByteSource {
 public:
  std::optional<std::uint8_t> readByte() override;
};

class StandardOutput final : public console::ByteSink {
 public:
  void write(std::uint8_t byte) override;
};

}  // namespace platform::windows
