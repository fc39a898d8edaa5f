#pragma once
// Standard input, output and error: made safe first thing in the run, then
// whether input and output are redirected (a stream is the console only if
// it is a terminal), and their bytes.

#include <string_view>

#include "console/standard_streams.h"

namespace platform::posix {

// Descriptors 0 to 2 that are closed at the start get /dev/null, before
// anything else is opened: otherwise the next file the program opens (the
// terminal) would take one and be taken for a redirected standard input or
// output. And a write to a pipe that no one reads fails with EPIPE, like
// any failed write of the program's output, instead of ending the program
// by SIGPIPE with the terminal still taken.
void prepareStandardStreams();

console::Redirection redirection();

// Text to standard error as it is, with no memory taken (what an escaped
// exception writes too).
void writeError(std::string_view text) noexcept;

// One line of text and a line end to standard error, for the messages that
// refuse to start.
void writeErrorLine(std::string_view line);

class StandardInput final : public console::ByteSource {
 public:
  std::optional<std::uint8_t> readByte() override;
};

class StandardOutput final : public console::ByteSink {
 public:
  void write(std::uint8_t byte) override;
};

}  // namespace platform::posix
