#pragma once
// One key press as the keyboard delivers it.

#include <cstdint>

namespace console {

enum class KeyKind : std::uint8_t { character, extended, breakKey, endOfInput };

struct KeyEvent {
  KeyKind kind = KeyKind::character;
  std::uint8_t code = 0;  // code page 437 character, or PC extended key code

  static constexpr KeyEvent character(std::uint8_t c) { return {KeyKind::character, c}; }
  static constexpr KeyEvent extended(std::uint8_t c) { return {KeyKind::extended, c}; }
  static constexpr KeyEvent breakKey() { return {KeyKind::breakKey, 0}; }
  static constexpr KeyEvent endOfInput() { return {KeyKind::endOfInput, 0}; }
  bool operator==(const KeyEvent&) const = default;
  // A printable ASCII character (32 to 126): text, which a key source may
  // hand over in runs.
  constexpr bool isText() const { return kind == KeyKind::character && code >= 32 && code <= 126; }
};

// Extended key codes the program refers to by name.
namespace keys {
inline constexpr std::uint8_t f1 = 59;
inline constexpr std::uint8_t f10 = 68;
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t pageDown = 81;
inline constexpr std::uint8_t insert = 82;
inline constexpr std::uint8_t del = 83;
inline constexpr std::uint8_t ctrlLeft = 115;
inline constexpr std::uint8_t ctrlRight = 116;
inline constexpr std::uint8_t ctrlEnd = 117;
inline constexpr std::uint8_t f11 = 133;
inline constexpr std::uint8_t f12 = 134;
}  // namespace keys

}  // namespace console
