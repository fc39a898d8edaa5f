#pragma once
// The screen model: 25 rows by 80 columns of cells, rows and columns counted
// from 1 as the program counts them. A cell is a code page 437 character code
// and a PC text attribute (bit 7 blink, bits 6-4 background, bits 3-0
// foreground). The model is the truth; a Display shows it.
//
// Besides the cells the model holds what a terminal needs to show it: the
// cursor mark (shown only while the line editor waits for a key), its shape,
// the border colour, and a count of the scrolls of the text window (rows 1 to
// 24) so that a display can replay a scroll instead of redrawing the rows.
// The model knows nothing of file descriptors or terminal codes.
//
// The model also records which rows changed since the last frame (their
// damage): every change to a cell damages its row, a scroll the window's
// rows. A new model is damaged all over. The console clears the damage
// once the display has shown the model, so a display draws only the rows
// damaged since then; whatever else the model holds it compares itself.
// The damage is no part of what the model shows: two models alike but for
// it are equal.

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/check.h"

namespace console {

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;
inline constexpr int windowTop = 1;
inline constexpr int windowBottom = 24;
inline constexpr int keyLabelRow = 25;

// A set of the screen's rows, numbered 1 to 25.
class RowSet {
 public:
  static constexpr RowSet all() { return RowSet((1u << screenRows) - 1); }
  constexpr RowSet() = default;

  bool contains(int row) const { return ((bits_ >> (row - 1)) & 1) != 0; }
  bool empty() const { return bits_ == 0; }
  void add(int row) {
    BRAINTEASERS_ASSERT(row >= 1 && row <= screenRows);
    bits_ |= 1u << (row - 1);
  }
  void add(RowSet rows) { bits_ |= rows.bits_; }
  // The same rows counted from another first row: row `first` becomes 1.
  RowSet countedFrom(int first) const { return RowSet(bits_ >> (first - 1)); }
  bool operator==(const RowSet&) const = default;

 private:
  explicit constexpr RowSet(std::uint32_t bits) : bits_(bits) {}
  std::uint32_t bits_ = 0;
};

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

enum class CursorShape { thinUnderline, lowerHalf };

struct CursorMark {
  bool visible = false;
  int row = 1;
  int column = 1;
  CursorShape shape = CursorShape::thinUnderline;
  bool operator==(const CursorMark&) const = default;
};

class Screen {
 public:
  const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
  void setCell(int row, int column, Cell value) {
    cells_[index(row, column)] = value;
    damage_.add(row);
  }

  // Rows windowTop+1..windowBottom move up one row; windowBottom is blanked
  // with blankAttribute. Row 25 stays.
  void scrollWindowUp(std::uint8_t blankAttribute);
  void fillRow(int row, Cell value);

  // How many window scrolls there have been since the model was made, and
  // the attribute the latest one blanked its freed row with.
  std::uint64_t scrollCount() const { return scrollCount_; }
  std::uint8_t scrollBlankAttribute() const { return scrollBlankAttribute_; }

  const CursorMark& cursorMark() const { return cursorMark_; }
  void setCursorMark(CursorMark mark) {
    BRAINTEASERS_ASSERT(mark.row >= 1 && mark.row <= screenRows && mark.column >= 1 &&
                        mark.column <= screenColumns);
    cursorMark_ = mark;
  }

  // Where the program's output stands (column 81 while a wrap is pending);
  // a display leaves the terminal's cursor there when the run ends.
  int outputRow() const { return outputRow_; }
  int outputColumn() const { return outputColumn_; }
  void setOutputPosition(int row, int column) {
    BRAINTEASERS_ASSERT(row >= 1 && row <= screenRows && column >= 1 &&
                        column <= screenColumns + 1);
    outputRow_ = row;
    outputColumn_ = column;
  }

  std::uint8_t border() const { return border_; }
  void setBorder(std::uint8_t colour) { border_ = colour; }

  // The rows changed since the damage was last cleared.
  RowSet damage() const { return damage_; }
  void clearDamage() { damage_ = {}; }

  bool operator==(const Screen& other) const;

 private:
  static std::size_t index(int row, int column) {
    BRAINTEASERS_ASSERT(row >= 1 && row <= screenRows && column >= 1 && column <= screenColumns);
    return static_cast<std::size_t>((row - 1) * screenColumns + (column - 1));
  }

  std::array<Cell, screenRows * screenColumns> cells_{};
  std::uint64_t scrollCount_ = 0;
  std::uint8_t scrollBlankAttribute_ = 0x07;
  CursorMark cursorMark_{};
  int outputRow_ = 1;
  int outputColumn_ = 1;
  std::uint8_t border_ = 0;
  RowSet damage_ = RowSet::all();
};

}  // namespace console
