#include "platform/windows/key_records.h"

#include <array>
#include <cstdint>

#include "terminal/code_page_437.h"

namespace platform::windows {
namespace {

using console::KeyEvent;

// The PC's code for each key without a character, plain and with Shift,
// Ctrl or Alt (0: the PC has no such key). Shift leaves the grey cursor and
// editing keys as they are. Tab alone is the character 9 (plain 0 here);
// with a modifier it is a key of its own.
struct PcCodes {
  WORD virtualKey;
  std::uint8_t plain;
  std::uint8_t withShift;
  std::uint8_t withCtrl;
  std::uint8_t withAlt;
};

// clang-format off
constexpr std::array<PcCodes, 24> pcCodes{{
    {VK_F1, 59, 84, 94, 104},
    {VK_F2, 60, 85, 95, 105},
    {VK_F3, 61, 86, 96, 106},
    {VK_F4, 62, 87, 97, 107},
    {VK_F5, 63, 88, 98, 108},
    {VK_F6, 64, 89, 99, 109},
    {VK_F7, 65, 90, 100, 110},
    {VK_F8, 66, 91, 101, 111},
    {VK_F9, 67, 92, 102, 112},
    {VK_F10, 68, 93, 103, 113},
    {VK_F11, 133, 135, 137, 139},
    {VK_F12, 134, 136, 138, 140},
    {VK_HOME, 71, 71, 119, 151},
    {VK_UP, 72, 72, 141, 152},
    {VK_PRIOR, 73, 73, 132, 153},
    {VK_LEFT, 75, 75, 115, 155},
    {VK_CLEAR, 76, 76, 143, 0},  // keypad 5
    {VK_RIGHT, 77, 77, 116, 157},
    {VK_END, 79, 79, 117, 159},
    {VK_DOWN, 80, 80, 145, 160},
    {VK_NEXT, 81, 81, 118, 161},
    {VK_INSERT, 82, 82, 146, 162},
    {VK_DELETE, 83, 83, 147, 163},
    {VK_TAB, 0, 15, 148, 165},
}};
// clang-format on

// The PC's Alt codes of the typewriter keys by scan code, which is the
// key's place on the keyboard whatever the layout: the letter rows give
// their scan codes (Alt+Q 16, Alt+A 30, Alt+Z 44), the digit row
// 120 on (Alt+1 to Alt+=).
struct AltRange {
  WORD firstScanCode;
  WORD lastScanCode;
  std::uint8_t firstCode;
};

constexpr AltRange altRanges[] = {
    {1, 1, 1},     // Alt+Esc
    {2, 13, 120},  // Alt+1 to Alt+=
    {14, 14, 14},  // Alt+Backspace
    {16, 28, 16},  // Alt+Q to Alt+], Alt+Enter
    {30, 41, 30},  // Alt+A to Alt+`
    {43, 53, 43},  // Alt+\ to Alt+/
};

constexpr std::uint8_t ctrl2 = 3;
constexpr std::uint8_t escape = 27;

constexpr DWORD altKeys = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD ctrlKeys = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

const PcCodes* codesOf(WORD virtualKey) {
  for (const PcCodes& codes : pcCodes) {
    if (codes.virtualKey == virtualKey) return &codes;
  }
  return nullptr;
}

std::optional<KeyEvent> altKeyOf(WORD scanCode) {
  for (const AltRange& range : altRanges) {
    if (scanCode >= range.firstScanCode && scanCode <= range.lastScanCode) {
      return KeyEvent::extended(
          static_cast<std::uint8_t>(range.firstCode + scanCode - range.firstScanCode));
    }
  }
  return std::nullopt;
}

// A typed character: ASCII as it is, the rest by its code page 437 glyph. A
// symbol of a control code is text, never the Ctrl key of that code.
std::optional<KeyEvent> characterOf(wchar_t character) {
  if (character < 0x80) return KeyEvent::character(static_cast<std::uint8_t>(character));
  const std::optional<std::uint8_t> code =
      terminal::codePage437Of(static_cast<char32_t>(character));
  if (!code || *code < 0x20 || *code == 0x7F) return std::nullopt;
  return KeyEvent::character(*code);
}

}  // namespace

std::optional<KeyEvent> keyEventOf(const KEY_EVENT_RECORD& record) {
  const wchar_t character = record.uChar.UnicodeChar;
  const DWORD state = record.dwControlKeyState;
  if (!record.bKeyDown) {
    // Alt and keypad digits: the character comes with the release of Alt.
    if (record.wVirtualKeyCode == VK_MENU && character != 0) return characterOf(character);
    return std::nullopt;
  }
  // AltGr is Ctrl with the right Alt; what it types is a character.
  const bool altGr =
      (state & RIGHT_ALT_PRESSED) != 0 && (state & LEFT_CTRL_PRESSED) != 0 && character != 0;
  const bool alt = (state & altKeys) != 0 && !altGr;
  const bool ctrl = (state & ctrlKeys) != 0 && !altGr;
  const bool shift = (state & SHIFT_PRESSED) != 0;
  if (const PcCodes* codes = codesOf(record.wVirtualKeyCode)) {
    const std::uint8_t code = alt     ? codes->withAlt
                              : ctrl  ? codes->withCtrl
                              : shift ? codes->withShift
                                      : codes->plain;
    if (code != 0) return KeyEvent::extended(code);
    if (record.wVirtualKeyCode != VK_TAB || alt) return std::nullopt;
  }
  if (alt) return altKeyOf(record.wVirtualScanCode);
  // Esc comes from Wine without its character.
  if (record.wVirtualKeyCode == VK_ESCAPE) return KeyEvent::character(escape);
  if (character == 0) {
    // Ctrl+2 (and Ctrl+@) make no character.
    if (ctrl && record.wVirtualKeyCode == '2') return KeyEvent::extended(ctrl2);
    return std::nullopt;
  }
  return characterOf(character);
}

}  // namespace platform::windows
