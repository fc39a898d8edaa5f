/*
 * Flattens the screen model into console cells, row after row, and finds the span of columns in
 * which two such arrays differ. A caller that keeps the array it last drew can so rewrite only
 * part of a row. Nothing is kept between calls.
 */
#include "platform/windows/console_cells.h"

#include "terminal/code_page_437.h"
#include "terminal/terminal_colours.h"

namespace platform::windows {
namespace {

// Clears bit 7, which the console would take as background intensity: 0x9E goes out as 0x1E.
constexpr WORD shownAttributeBits = 0x7F;

bool sameCell(const CHAR_INFO& a, const CHAR_INFO& b) {
  return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

}  // namespace

ConsoleCells consoleCellsOf(const console::Screen& screen, std::optional<WORD> plainAttribute) {
  ConsoleCells cells{};
  std::size_t at = 0;
  for (int row = 1; row <= console::screenRows; ++row) {
    for (int column = 1; column <= console::screenColumns; ++column) {
      const console::Cell& cell = screen.cell(row, column);
      // Every glyph of code page 437 lies in Unicode's first plane.
      cells[at].Char.UnicodeChar = static_cast<WCHAR>(terminal::unicodeOf(cell.character));
      cells[at].Attributes = plainAttribute.value_or(cell.attribute & shownAttributeBits);
      ++at;
    }
  }
  return cells;
}

std::optional<ChangedColumns> changedColumns(const ConsoleCells& shown, const ConsoleCells& target,
                                             int row) {
  // Rows count from 0 here, unlike the model's: row 2 starts at cell 160.
  const std::size_t start = static_cast<std::size_t>(row * console::screenColumns);
  int first = 0;
  while (first < console::screenColumns &&
         sameCell(shown[start + static_cast<std::size_t>(first)],
                  target[start + static_cast<std::size_t>(first)])) {
    ++first;
  }
  if (first == console::screenColumns) return std::nullopt;
  int last = console::screenColumns - 1;
  // Needs no lower bound, as the cell at first differs and stops it. Differences at columns 3 and
  // 10 give 3 to 10, equal cells between included.
  while (sameCell(shown[start + static_cast<std::size_t>(last)],
                  target[start + static_cast<std::size_t>(last)]))
    --last;
  return ChangedColumns{first, last};
}

std::array<COLORREF, 16> vgaPalette() {
  std::array<COLORREF, 16> palette{};
  for (int colour = 0; colour < 16; ++colour) {
    const terminal::Rgb rgb = terminal::vgaColour(colour);
    palette[static_cast<std::size_t>(colour)] = RGB(rgb.red, rgb.green, rgb.blue);
  }
  return palette;
}

}  // namespace platform::windows
