// The console's key records as key presses: each record as Windows or Wine
// sends it for a key, and the key event the terminal's decoder gives for
// the same key.

#include "platform/windows/key_records.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using console::KeyEvent;

// These constants are bits of a record's dwControlKeyState, so rows can join them with |, as alt |
// shift does. Their type is that field's type.
constexpr DWORD none = 0;
constexpr DWORD shift = SHIFT_PRESSED;
// Plain ctrl and alt mean the left-hand keys. The right Ctrl has a bit of its own, and the Ctrl+Z
// row checks that it too gives character 26.
constexpr DWORD ctrl = LEFT_CTRL_PRESSED;
constexpr DWORD rightCtrl = RIGHT_CTRL_PRESSED;
constexpr DWORD alt = LEFT_ALT_PRESSED;
// Windows reports AltGr as left Ctrl together with right Alt. The AltGr+Q row therefore looks like
// a Ctrl+Alt press, yet must give the layout's '@' and not an Alt or a Ctrl code.
constexpr DWORD altGr = LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED;
// A lock state, not a held modifier: it is set in every record sent while Num Lock is on,
// whichever key is pressed.
constexpr DWORD numLock = NUMLOCK_ON;
// Marks the grey keys that stand apart from the keypad. Both Up keys have scan code 72 and differ
// only in this bit, and both must give extended 72.
constexpr DWORD enhanced = ENHANCED_KEY;

// One row of the table below. Rows are initialised by position, so the order of the fields
// matters: virtualKey and scanCode are both WORD, and swapping them would still compile.
struct Case {
  const char* name;
  bool keyDown;
  // For letters and digits this is the ASCII code of the capital or the digit, so "a" and
  // "Shift+A" share 'A' and differ in character and controlState.
  WORD virtualKey;
  // The key's place on the keyboard, whatever the layout. With Alt, a letter's expected code
  // equals it: Z on a German layout sits at 21 and gives 21. The top row is shifted by 118: Alt+1
  // has 2 and gives 120, Alt+= has 13 and gives 131.
  WORD scanCode;
  // A UTF-16 unit, or 0 when the key makes no character. The expected code is in code page 437
  // instead: U+00E9 becomes 130 and U+00A3 becomes 156, while U+0101 has no place there and gives
  // no key.
  wchar_t character;
  DWORD controlState;
  // Empty when the record is no key press at all. That differs from the rows "for the keyboard to
  // drop", which do expect an event, such as extended 141 for Ctrl+Up.
  std::optional<KeyEvent> expected;
};

KEY_EVENT_RECORD recordOf(const Case& c) {
  KEY_EVENT_RECORD record{};
  record.bKeyDown = c.keyDown ? TRUE : FALSE;
  record.wRepeatCount = 1;
  record.wVirtualKeyCode = c.virtualKey;
  record.wVirtualScanCode = c.scanCode;
  // uChar is a union of a narrow and a wide character. The wide member is set because some rows
  // hold characters beyond 8 bits, such as U+263A.
  record.uChar.UnicodeChar = c.character;
  record.dwControlKeyState = c.controlState;
  return record;
}

// Words for a failure message, with the code in decimal: 'a' reads as "character 97".
std::string describe(const std::optional<KeyEvent>& key) {
  // Must come before the switch, which dereferences the optional.
  if (!key) return "no key";
  switch (key->kind) {
    case console::KeyKind::character: return "character " + std::to_string(key->code);
    case console::KeyKind::extended: return "extended " + std::to_string(key->code);
    case console::KeyKind::breakKey: return "Break";
    case console::KeyKind::endOfInput: return "end of input";
  }
  // Reached only if kind holds none of the four values above. With no default label, a compiler
  // can warn when a new kind is left out.
  return "?";
}

// Names for keyDown, to keep the rows readable. Among the up rows only the release of Alt that
// carries a character expects a key.
constexpr bool down = true;
constexpr bool up = false;

// clang-format off
const Case cases[] = {
    // Characters, as the layout makes them.
    {"a", down, 'A', 30, L'a', none, KeyEvent::character('a')},
    {"Shift+A", down, 'A', 30, L'A', shift, KeyEvent::character('A')},
    {"1", down, '1', 2, L'1', none, KeyEvent::character('1')},
    {"Space", down, VK_SPACE, 57, L' ', none, KeyEvent::character(' ')},
    {"Enter", down, VK_RETURN, 28, L'\r', none, KeyEvent::character(13)},
    {"Backspace", down, VK_BACK, 14, L'\b', none, KeyEvent::character(8)},
    {"Ctrl+Backspace", down, VK_BACK, 14, 0x7F, ctrl, KeyEvent::character(127)},
    {"Tab", down, VK_TAB, 15, L'\t', none, KeyEvent::character(9)},
    {"Esc", down, VK_ESCAPE, 1, 0x1B, none, KeyEvent::character(27)},
    {"Ctrl+A", down, 'A', 30, 0x01, ctrl, KeyEvent::character(1)},
    {"Ctrl+Z with the right Ctrl", down, 'Z', 44, 0x1A, rightCtrl, KeyEvent::character(26)},
    {"Ctrl+H", down, 'H', 35, L'\b', ctrl, KeyEvent::character(8)},
    {"keypad 7 with Num Lock", down, VK_NUMPAD7, 71, L'7', numLock, KeyEvent::character('7')},
    {"e acute, its code page 437 code", down, 0xDE, 40, L'\u00e9', none, KeyEvent::character(130)},
    {"AltGr+Q on a German layout", down, 'Q', 16, L'@', altGr, KeyEvent::character('@')},
    {"a character without a glyph", down, 'A', 30, L'\u0101', none, std::nullopt},
    {"a symbol of a control code is no Ctrl key", down, 'A', 30, L'\u263A', none, std::nullopt},
    // What Wine sends: Esc without its character, a character it has no
    // key for with virtual-key code 0.
    {"Esc from Wine", down, VK_ESCAPE, 1, 0, none, KeyEvent::character(27)},
    {"e acute from Wine", down, 0, 0, L'\u00e9', none, KeyEvent::character(130)},
    {"pound sign from Wine", down, 0, 0, L'\u00a3', none, KeyEvent::character(156)},
    {"ASCII from Wine", down, 0, 0, L'x', none, KeyEvent::character('x')},
    {"nothing at all from Wine", down, 0, 0, 0, none, std::nullopt},
    // Keys without a character.
    {"F1", down, VK_F1, 59, 0, none, KeyEvent::extended(59)},
    {"F10", down, VK_F10, 68, 0, none, KeyEvent::extended(68)},
    {"F11", down, VK_F11, 87, 0, none, KeyEvent::extended(133)},
    {"F12", down, VK_F12, 88, 0, none, KeyEvent::extended(134)},
    {"Shift+F1", down, VK_F1, 59, 0, shift, KeyEvent::extended(84)},
    {"Ctrl+F10", down, VK_F10, 68, 0, ctrl, KeyEvent::extended(103)},
    {"Alt+F1", down, VK_F1, 59, 0, alt, KeyEvent::extended(104)},
    {"Alt+F12", down, VK_F12, 88, 0, alt, KeyEvent::extended(140)},
    {"Up", down, VK_UP, 72, 0, none, KeyEvent::extended(72)},
    {"grey Up", down, VK_UP, 72, 0, enhanced, KeyEvent::extended(72)},
    {"Shift+Down keeps Down", down, VK_DOWN, 80, 0, shift, KeyEvent::extended(80)},
    {"Home", down, VK_HOME, 71, 0, none, KeyEvent::extended(71)},
    {"End", down, VK_END, 79, 0, none, KeyEvent::extended(79)},
    {"PgUp", down, VK_PRIOR, 73, 0, none, KeyEvent::extended(73)},
    {"PgDn", down, VK_NEXT, 81, 0, none, KeyEvent::extended(81)},
    {"Ins", down, VK_INSERT, 82, 0, enhanced, KeyEvent::extended(82)},
    {"Del", down, VK_DELETE, 83, 0, enhanced, KeyEvent::extended(83)},
    {"Ctrl+Left", down, VK_LEFT, 75, 0, ctrl, KeyEvent::extended(115)},
    {"Ctrl+Right", down, VK_RIGHT, 77, 0, ctrl, KeyEvent::extended(116)},
    {"Ctrl+End", down, VK_END, 79, 0, ctrl, KeyEvent::extended(117)},
    {"Ctrl+PgDn", down, VK_NEXT, 81, 0, ctrl, KeyEvent::extended(118)},
    {"Ctrl+Home", down, VK_HOME, 71, 0, ctrl, KeyEvent::extended(119)},
    {"Ctrl+PgUp", down, VK_PRIOR, 73, 0, ctrl, KeyEvent::extended(132)},
    {"Ctrl+Up, for the keyboard to drop", down, VK_UP, 72, 0, ctrl, KeyEvent::extended(141)},
    {"keypad 5, for the keyboard to drop", down, VK_CLEAR, 76, 0, none, KeyEvent::extended(76)},
    {"Alt+keypad 5: no PC key", down, VK_CLEAR, 76, 0, alt, std::nullopt},
    {"Shift+Tab", down, VK_TAB, 15, L'\t', shift, KeyEvent::extended(15)},
    {"Ctrl+Tab", down, VK_TAB, 15, 0, ctrl, KeyEvent::extended(148)},
    {"Ctrl+2", down, '2', 3, 0, ctrl, KeyEvent::extended(3)},
    {"Ctrl+Shift+2 from Wine", down, '2', 3, 0, ctrl | shift, KeyEvent::extended(3)},
    // Alt with a typewriter key: its PC code, by its place on the keyboard.
    {"Alt+Q", down, 'Q', 16, L'q', alt, KeyEvent::extended(16)},
    {"Alt+P", down, 'P', 25, L'p', alt, KeyEvent::extended(25)},
    {"Alt+A", down, 'A', 30, L'a', alt, KeyEvent::extended(30)},
    {"Alt+L", down, 'L', 38, L'l', alt, KeyEvent::extended(38)},
    {"Alt+X", down, 'X', 45, L'x', alt, KeyEvent::extended(45)},
    {"Alt+M", down, 'M', 50, L'm', alt, KeyEvent::extended(50)},
    {"Alt+Shift+X", down, 'X', 45, L'X', alt | shift, KeyEvent::extended(45)},
    {"Alt+Z on a German layout (the key of Y)", down, 'Z', 21, L'z', alt, KeyEvent::extended(21)},
    {"Alt+1", down, '1', 2, L'1', alt, KeyEvent::extended(120)},
    {"Alt+0", down, '0', 11, L'0', alt, KeyEvent::extended(129)},
    {"Alt+-", down, VK_OEM_MINUS, 12, L'-', alt, KeyEvent::extended(130)},
    {"Alt+=", down, VK_OEM_PLUS, 13, L'=', alt, KeyEvent::extended(131)},
    {"Alt+Esc, for the keyboard to drop", down, VK_ESCAPE, 1, 0x1B, alt, KeyEvent::extended(1)},
    {"Alt+Backspace from Wine, for the keyboard to drop", down, VK_BACK, 14, 0x7F, alt | ctrl, KeyEvent::extended(14)},
    {"Alt+Tab", down, VK_TAB, 15, L'\t', alt, KeyEvent::extended(165)},
    {"Alt and a key Wine does not know", down, 0, 0, L'\u00e9', alt, std::nullopt},
    // Characters typed with Alt and the keypad come with Alt's release.
    {"Alt+keypad 1 3 0: the release of Alt", up, VK_MENU, 56, L'\u00e9', none, KeyEvent::character(130)},
    {"Alt+keypad 1, pressed", down, VK_NUMPAD1, 79, 0, alt | numLock, std::nullopt},
    {"Alt released after Alt+X", up, VK_MENU, 56, 0, none, std::nullopt},
    // Releases and the modifier keys alone are no key presses.
    {"a released", up, 'A', 30, L'a', none, std::nullopt},
    {"Up released", up, VK_UP, 72, 0, none, std::nullopt},
    {"Shift alone", down, VK_SHIFT, 42, 0, shift, std::nullopt},
    {"Ctrl alone", down, VK_CONTROL, 29, 0, ctrl, std::nullopt},
    {"Alt alone", down, VK_MENU, 56, 0, alt, std::nullopt},
    {"Caps Lock", down, VK_CAPITAL, 58, 0, none, std::nullopt},
};
// clang-format on

TEST(KeyRecords, GiveTheKeyEventsOfThePcKeys) {
  // EXPECT_EQ does not stop the test, so one run reports every row that fails.
  for (const Case& c : cases) {
    const std::optional<KeyEvent> key = platform::windows::keyEventOf(recordOf(c));
    // Two empty optionals compare equal, and an empty one never equals a key, so rows without a
    // key need no branch of their own. All rows fail at this same line, so the message has to
    // carry the name. The streamed text is built only on failure.
    EXPECT_EQ(key, c.expected) << c.name << ": got " << describe(key) << ", expected "
                               << describe(c.expected);
  }
}

}  // namespace
