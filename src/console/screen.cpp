/*
 * Shifts and fills whole rows of the row-major cell array, counting each window scroll.
 */
#include "console/screen.h"

#include <algorithm>

namespace console {

void Screen::scrollWindowUp(std::uint8_t blankAttribute) {
  auto rowStart = [this](int row) { return cells_.begin() + index(row, 1); };
  // The ranges overlap, which std::copy allows because the destination starts first: cells 80 to
  // 1919 land on 0 to 1839.
  std::copy(rowStart(windowTop + 1), rowStart(windowBottom + 1), rowStart(windowTop));
  fillRow(windowBottom, Cell{' ', blankAttribute});
  ++scrollCount_;
  scrollBlankAttribute_ = blankAttribute;
}

void Screen::fillRow(int row, Cell value) {
  std::fill_n(cells_.begin() + index(row, 1), screenColumns, value);
}

}  // namespace console
