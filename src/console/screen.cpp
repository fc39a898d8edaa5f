/*
 * Changes whole rows of cells at once, past setCell, and so records their damage itself; also
 * compares two models.
 */
#include "console/screen.h"

#include <algorithm>

namespace console {

void Screen::scrollWindowUp(std::uint8_t blankAttribute) {
  auto rowStart = [this](int row) { return cells_.begin() + index(row, 1); };
  // The source ends where row 25 starts, so that row stays put; the ranges overlap, which a
  // forward copy allows because the target starts first.
  std::copy(rowStart(windowTop + 1), rowStart(windowBottom + 1), rowStart(windowTop));
  fillRow(windowBottom, Cell{' ', blankAttribute});
  for (int row = windowTop; row <= windowBottom; ++row) damage_.add(row);
  ++scrollCount_;
  scrollBlankAttribute_ = blankAttribute;
}

void Screen::fillRow(int row, Cell value) {
  std::fill_n(cells_.begin() + index(row, 1), screenColumns, value);
  damage_.add(row);
}

bool Screen::operator==(const Screen& other) const {
  // Models with the same cells still differ if one has scrolled more often.
  return cells_ == other.cells_ && scrollCount_ == other.scrollCount_ &&
         scrollBlankAttribute_ == other.scrollBlankAttribute_ && cursorMark_ == other.cursorMark_ &&
         outputRow_ == other.outputRow_ && outputColumn_ == other.outputColumn_ &&
         border_ == other.border_;
}

}  // namespace console
