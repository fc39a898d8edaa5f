#pragma once
// The console's key records as the keyboard's key presses: the same key
// events the terminal's key decoder gives for the same keys.
//
// A key record carries a virtual-key code, a scan code, the character the
// keyboard layout makes of the key (UTF-16, 0 for none) and the state of
// the modifier keys. Keys without a character are looked up by their
// virtual-key code in a table of PC codes, plain and with Shift, Ctrl or
// Alt (Alt wins over Ctrl, Ctrl over Shift, as on the PC). Alt with a
// typewriter key gives the PC's Alt code of that key, found from its scan
// code, so that it does not depend on the layout. Every other key that
// makes a character gives that character in code page 437; a character
// code page 437 has no glyph for is dropped. Wine sends Esc without its
// character and characters it has no key for (a typed "é") with
// virtual-key code 0: those count by their character alone.

#include <windows.h>

#include <optional>

#include "console/key_event.h"

namespace platform::windows {

// The key press of one key record; nothing for a record that is none (a
// key released, a modifier key on its own, a key the PC has no code for).
// Characters typed with Alt and the numeric keypad arrive as the release
// of Alt, and are taken there.
std::optional<console::KeyEvent> keyEventOf(const KEY_EVENT_RECORD& record);

}  // namespace platform::windows
