#pragma once
// The message table: every text the console services show, by 16-bit id.
// Error number n has id 0x1000 + n.

#include <cstdint>
#include <optional>
#include <string_view>

namespace console {

namespace messages {
inline constexpr std::uint16_t redoFromStart = 0x8000;
inline constexpr std::uint16_t hitAnyKey = 0x8007;
inline constexpr std::uint16_t in = 0x8008;
inline constexpr std::uint16_t module = 0x800B;
inline constexpr std::uint16_t atAddress = 0x800C;
inline constexpr std::uint16_t breakText = 0x800D;
inline constexpr std::uint16_t unprintableError = 0x10FF;
inline constexpr std::uint16_t startupFailures = 0x9800;
}  // namespace messages

struct MessageRow {
  std::uint16_t id;
  std::string_view text;
};

// The text of the row with this id, or nothing when no row has it.
std::optional<std::string_view> messageText(std::uint16_t id);

// The message a report shows for error e: the row of e, or of 0x1000 + e for
// an error number, and "Unprintable error" when there is no such row.
std::string_view errorMessage(std::uint16_t id);

}  // namespace console
