#pragma once
// Plans the fewest bytes that bring the 80 x 25 cells a terminal shows to a
// target, row by row. A cell shows a code page 437 code in a colour; a blank
// shows only its background, so its foreground and blink are kept at 0 and
// two blanks of one background are the same whatever the attributes say.
// Background 8 to 15 appears only where the border colour was erased in;
// background 16 is the terminal's default, where the cells show no colour
// of their own or where a terminal without background-colour erase erased.
//
// A terminal of 24 rows shows rows 1 to 24 of the cells; row 25 is then
// neither planned nor read.
//
// Each changed row is drawn left to right; only the rows the caller names
// (those the model has damaged) are looked at, so a frame costs what
// changed. The cursor goes to each changed
// cell by the shortest move, or by writing the unchanged cells before it
// again where that costs less. A run of blanks alike is erased (ECH, or EL
// to the end of the row) where that costs less than writing its changed
// blanks, and only where the erase leaves the background wanted: without
// background-colour erase, only in the default one. The pen changes only
// where a cell needs another. Then the cells right of column 80 get the
// border colour where they lack it, and the cursor goes to where it has to
// end up. A search over every way through each row, carrying each
// reachable cursor and pen on to the next, drew none of the measured frames
// in fewer bytes (menu, scrolls, echo, rejected answer, paste, wrapped-line
// edit, redraws, in every colour mode and size), and random frames in at
// most 1 % fewer, while taking half as long again: not worth its code.

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "console/screen.h"
#include "terminal/cursor_moves.h"
#include "terminal/terminal_colours.h"
#include "terminal/terminal_pen.h"

namespace terminal {

struct ShownCell {
  std::uint8_t code = ' ';
  std::uint8_t foreground = 0;
  std::uint8_t background = 0;
  bool blink = false;
  // The planner compares cells all the time: four bytes without padding are
  // compared as one word, not member by member.
  bool operator==(const ShownCell& other) const {
    return std::memcmp(this, &other, sizeof other) == 0;
  }

  static ShownCell blank(std::uint8_t background) { return {' ', 0, background, false}; }
  // Every frame converts all 2,000 cells: inline, so that it costs a few
  // instructions a cell.
  static ShownCell of(console::Cell cell) {
    // Code 0 shows as a blank, like the blank itself.
    const std::uint8_t code = cell.character == 0 ? ' ' : cell.character;
    const auto background = static_cast<std::uint8_t>((cell.attribute >> 4) & 7);
    if (code == ' ') return blank(background);
    return {code, static_cast<std::uint8_t>(cell.attribute & 15), background,
            (cell.attribute & 0x80) != 0};
  }
  bool isBlank() const { return code == ' '; }
};

static_assert(sizeof(ShownCell) == 4, "a shown cell is four bytes, no padding");

using ShownCells = std::array<ShownCell, console::screenRows * console::screenColumns>;

inline ShownCell& cellAt(ShownCells& cells, int row, int column) {
  return cells[static_cast<std::size_t>((row - 1) * console::screenColumns + column - 1)];
}
inline const ShownCell& cellAt(const ShownCells& cells, int row, int column) {
  return cells[static_cast<std::size_t>((row - 1) * console::screenColumns + column - 1)];
}

// What the terminal shows when the plan starts, besides its cells.
struct PlanStart {
  CursorPosition cursor;
  Pen pen;
  // The background of the cells right of column 80, row by row (only read
  // when the terminal is wider than 80 columns).
  std::array<std::uint8_t, console::screenRows> outsideBackground{};
};

struct Plan {
  std::string bytes;
  CursorPosition cursor;
  Pen pen;
};

struct PlanSettings {
  ColourMode mode = ColourMode::ansi16;
  int terminalColumns = console::screenColumns;
  std::uint8_t border = 0;         // what the cells right of column 80 must show
  int rows = console::screenRows;  // the rows shown, from 1
  // bce: an erase fills with the pen's background, not the default one.
  bool backgroundErase = true;
};

// The bytes that make `shown` into `target` (and every cell right of column
// 80 show the border colour), leaving the cursor at `finalCursor` if given.
// Only `rows` are looked at: in every other row the two are the same and
// the cells right of column 80 show the border colour already.
Plan planFrame(const PlanSettings& settings, const ShownCells& shown, const ShownCells& target,
               console::RowSet rows, const PlanStart& start,
               std::optional<CursorPosition> finalCursor);

}  // namespace terminal
