#include "console/messages.h"

#include <array>

namespace console {
namespace {

// Only the rows this program can show or uses; the lookup walks them in
// table order and stops at the first match.
constexpr std::array<MessageRow, 15> messageTable{{
    {0x1005, "Illegal function call"},
    {0x1006, "Overflow"},
    {0x1007, "Out of memory"},
    {0x100D, "Type mismatch"},
    {0x100E, "Out of string space"},
    {0x103E, "Input past end of file"},
    {0x10FF, "Unprintable error"},
    {0x8000, "Redo from start"},
    {0x8007, "Hit any key to return to system"},
    {0x8008, " in "},
    {0x800B, "module "},
    {0x800C, " at address "},
    {0x800D, "*Break*"},
    {0x9007, "Out of stack space"},
    {0x9800, "Requires DOS 2.10 or later"},
}};

}  // namespace

std::optional<std::string_view> messageText(std::uint16_t id) {
  for (const MessageRow& row : messageTable) {
    if (row.id == id) return row.text;
  }
  return std::nullopt;
}

std::string_view errorMessage(std::uint16_t id) {
  const std::uint16_t rowId = id <= 0xFF ? static_cast<std::uint16_t>(0x1000 + id) : id;
  return messageText(rowId).value_or(*messageText(messages::unprintableError));
}

}  // namespace console
