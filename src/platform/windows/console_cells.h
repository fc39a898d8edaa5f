#pragma once
// The screen model as the console's character cells. The console's
// attributes share the PC's layout (blue, green, red and intensity in the
// low four bits, the background in the next four), so a PC attribute shows
// as itself, with the palette set to the VGA colours; only the blink bit
// has no counterpart, and the background keeps its three low bits, as on
// the PC. Each code shows as its code page 437 glyph. Without colours every
// cell takes the console's own attribute.

#include <windows.h>

#include <array>
#include <optional>

#include "console/screen.h"

namespace platform::windows {

using ConsoleCells = std::array<CHAR_INFO, console::screenRows * console::screenColumns>;

// nothing: the model's colours; else every cell in this attribute.
ConsoleCells consoleCellsOf(const console::Screen& screen, std::optional<WORD> plainAttribute);

// The columns of a row that differ between two sets of cells, counted from
// 0; nothing when the row is the same.
struct ChangedColumns {
  int first = 0;
  int last = 0;
};
std::optional<ChangedColumns> changedColumns(const ConsoleCells& shown, const ConsoleCells& target,
                                             int row);

// The VGA colour of each attribute colour, as the console's palette holds it.
std::array<COLORREF, 16> vgaPalette();

}  // namespace platform::windows
