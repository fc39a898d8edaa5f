#pragma once
// Standard input and output as byte streams, and whether each is redirected
// (a handle is the console only if it is a terminal).

#include <string_view>

#include "console/byte_streams.h"
#include "console/standard_handles.h"

namespace platform {

console::StandardHandles standardHandles();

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

}  // namespace platform
