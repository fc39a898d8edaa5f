// Standard input and output as the run's byte streams, byte by byte and
// with no buffer: output has landed whatever ends the program afterwards,
// and no input is taken before the program asks for it. Every byte means
// itself: CR, LF and ^Z included.

#include "platform/windows/standard_streams.h"

#include <windows.h>

namespace platform::windows {
namespace {

bool isConsole(DWORD standard) {
  const HANDLE handle = GetStdHandle(standard);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

console::Redirection redirection() {
  return {!isConsole(STD_INPUT_HANDLE), !isConsole(STD_OUTPUT_HANDLE)};
}

std::optional<std::uint8_t> StandardInput::readByte() {
  std::uint8_t byte = 0;
  DWORD count = 0;
  // The end of a file or of a pipe, or an error, ends the input.
  if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &count, nullptr) || count != 1) {
    return std::nullopt;
  }
  return byte;
}

// A byte that cannot be written is lost; the run goes on to its own end.
void StandardOutput::write(std::uint8_t byte) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), &byte, 1, &written, nullptr);
}

}  // namespace platform::windows
