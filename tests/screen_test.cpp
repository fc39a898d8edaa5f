// The screen model's damage: which rows each change marks as changed since
// the last frame, and that the damage is no part of what the model shows.

#include "console/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using console::Cell;
using console::RowSet;
using console::Screen;

std::vector<int> rowsIn(RowSet rows) {
  std::vector<int> numbers;
  for (int row = 1; row <= console::screenRows; ++row) {
    if (rows.contains(row)) numbers.push_back(row);
  }
  return numbers;
}

std::vector<int> rowsFrom(int first, int last) {
  std::vector<int> numbers;
  for (int row = first; row <= last; ++row) numbers.push_back(row);
  return numbers;
}

TEST(ScreenTest, ChangesDamageTheRowsTheyTouchAndNothingElse) {
  const struct {
    const char* change;
    std::function<void(Screen&)> make;
    std::vector<int> damagedRows;
  } cases[] = {
      {"a cell",
       [](Screen& screen) {
         screen.setCell(7, 80, Cell{'x', 0x1E});
       },
       {7}},
      {"cells of two rows",
       [](Screen& screen) {
         screen.setCell(25, 1, Cell{'1', 0x07});
         screen.setCell(1, 1, Cell{'2', 0x07});
       },
       {1, 25}},
      {"a row filled",
       [](Screen& screen) {
         screen.fillRow(25, Cell{' ', 0x40});
       },
       {25}},
      // Every row of the window shows another one's cells; row 25 stays.
      {"a scroll", [](Screen& screen) { screen.scrollWindowUp(0x40); }, rowsFrom(1, 24)},
      // What a display compares itself.
      {"the border", [](Screen& screen) { screen.setBorder(4); }, {}},
      {"the cursor mark",
       [](Screen& screen) {
         screen.setCursorMark({true, 3, 4, console::CursorShape::lowerHalf});
       },
       {}},
      {"the output position", [](Screen& screen) { screen.setOutputPosition(9, 81); }, {}},
  };
  for (const auto& each : cases) {
    Screen screen;
    EXPECT_EQ(rowsIn(screen.damage()), rowsFrom(1, 25)) << "a new screen is damaged all over";
    screen.clearDamage();
    each.make(screen);
    EXPECT_EQ(rowsIn(screen.damage()), each.damagedRows) << each.change;
  }
}

TEST(ScreenTest, DamageIsNoPartOfWhatTheScreenShows) {
  Screen shown;
  shown.setCell(3, 3, Cell{'a', 0x07});
  Screen same = shown;
  same.clearDamage();
  EXPECT_EQ(same, shown);
  same.setCell(3, 4, Cell{'b', 0x07});
  EXPECT_NE(same, shown);
}

}  // namespace
