// The text screen: cursor, wrapping, scrolling, the fit rule, colours and
// the control characters.

#include <gtest/gtest.h>

#include <string>

#include "console/run_error.h"
#include "fakes.h"

namespace {

using console::Cell;

// Each test gets a fresh rig whose screen is blank in foreground 0 on background 4, which is
// attribute 0x40. Expected attributes in the tests build on that value.
class ConsoleTest : public ::testing::Test {
 protected:
  // The colours are set before clearing because clearing fills the cells with the current ones;
  // the other way round the blanks would keep the earlier attribute.
  void SetUp() override {
    rig.console.setColor(0, 4, 4);
    rig.console.clearScreen();
  }
  console::Console& con() { return rig.console; }
  // Rows and columns count from 1. Column 81 stands for a full row whose wrap is still pending,
  // not for a cell.
  void expectCursor(int row, int column, const std::string& context) {
    EXPECT_EQ(con().cursorRow(), row) << context;
    EXPECT_EQ(con().cursorColumn(), column) << context;
  }
  fakes::Rig rig;
};

// Were the wrap done at once after the 80th character, the line end would add a second advance and
// leave a blank row; the cursor would then be on row 3, not 2.
TEST_F(ConsoleTest, EightyCharactersLeaveTheWrapPendingAndOneLineEndAdvancesOneRow) {
  con().printText(std::string(80, 'x'));
  expectCursor(1, 81, "after 80 characters");
  con().endLine();
  expectCursor(2, 1, "after the line end");
  con().printText(std::string(80, 'y'));
  con().putChar('z');
  expectCursor(3, 2, "a printable character after a full row goes to the next row");
  EXPECT_EQ(rig.trimmedRow(3), "z");
}

// The display learns which rows changed since it last showed the model.
TEST_F(ConsoleTest, PresentHandsTheDisplayTheRowsChangedSinceThePreviousOne) {
  // The first present takes away the damage that SetUp left by clearing, so that the second one
  // hands over only what the two characters changed.
  con().present();
  // From column 80 the x fills the last cell and leaves the wrap pending; the y then lands on row
  // 6, column 1. Rows 5 and 6 change, and their neighbours must not.
  con().moveCursor(5, 80);
  con().printText("x");
  con().printText("y");
  con().present();
  EXPECT_TRUE(rig.display.shown.damage().contains(5));
  EXPECT_TRUE(rig.display.shown.damage().contains(6)) << "the wrap";
  EXPECT_FALSE(rig.display.shown.damage().contains(4));
  EXPECT_FALSE(rig.display.shown.damage().contains(7));
  EXPECT_TRUE(con().screen().damage().empty()) << "the display has seen it";
}

TEST_F(ConsoleTest, LineEndOnRow24ScrollsTheWindowAndKeepsRow25) {
  con().moveCursor(1, 1);
  con().printText("top");
  con().moveCursor(25, 1);
  con().printText("labels");
  // From here on the attribute is 2 * 16 + 1 = 0x21. The row freed by scrolling must take it, not
  // the 0x40 of the cleared screen.
  con().setColor(1, 2, std::nullopt);
  con().moveCursor(24, 5);
  con().printText("bottom");
  con().endLine();
  expectCursor(24, 1, "after scrolling");
  EXPECT_EQ(rig.trimmedRow(23), "    bottom");
  EXPECT_EQ(rig.trimmedRow(24), "");
  EXPECT_EQ(con().screen().cell(24, 1), (Cell{' ', 0x21})) << "freed row in the current colours";
  EXPECT_EQ(rig.trimmedRow(25), "labels");
  EXPECT_EQ(con().screen().scrollCount(), 1u);
}

// Row 25 lies outside the scrolling window, so there is no row 26 to go to: the window scrolls
// once and the cursor comes back into its last row.
TEST_F(ConsoleTest, LineEndOnRow25ScrollsFromRow24) {
  con().moveCursor(25, 1);
  con().endLine();
  expectCursor(24, 1, "a line end from row 25");
  EXPECT_EQ(con().screen().scrollCount(), 1u);
}

TEST_F(ConsoleTest, FitRuleMovesAnItemThatDoesNotFitToTheNextRow) {
  struct Case {
    int column;
    std::string text;
    int row;
    int firstColumn;
  };
  // The columns left are 80 - column + 1: at column 75 that is 6, too few for ten characters, and
  // at column 71 exactly 10. Only a text longer than a whole row, printed from column 1, is split.
  const Case cases[] = {
      {75, "0123456789", 2, 1},          // 6 columns left: next row
      {71, "0123456789", 1, 71},         // exactly fits
      {1, std::string(100, 'a'), 1, 1},  // longer than a row at column 1: wraps in place
      {81, "a", 2, 1},                   // wrap pending: 0 columns left
  };
  for (const Case& c : cases) {
    con().clearScreen();
    // moveCursor refuses column 81, so the pending wrap can only be reached by filling a row with
    // 80 characters.
    if (c.column == 81) {
      con().printText(std::string(80, '.'));
      con().clearScreen();
      con().printText(std::string(80, '.'));
    } else {
      con().moveCursor(1, c.column);
    }
    con().printText(c.text);
    // The place of the first character is enough to tell whether the item was moved to the next
    // row or begun where the cursor stood.
    EXPECT_EQ(con().screen().cell(c.row, c.firstColumn).character,
              static_cast<std::uint8_t>(c.text[0]))
        << "text of " << c.text.size() << " at column " << c.column;
  }
}

// An empty item always fits and writes no cell, so the old text stays and only the line end moves
// the cursor.
TEST_F(ConsoleTest, EmptyTextThenLineEndGivesABlankLineWithoutErasing) {
  con().printText("keep this");
  con().moveCursor(1, 1);
  con().printText("");
  con().endLine();
  expectCursor(2, 1, "after the empty item");
  EXPECT_EQ(rig.trimmedRow(1), "keep this");
}

TEST_F(ConsoleTest, MoveCursorChecksItsArguments) {
  struct Case {
    std::optional<int> row;
    std::optional<int> column;
    bool accepted;
  };
  // clang-format off
  const Case cases[] = {
      {25, 1, true}, {0, 1, false}, {26, 1, false}, {1, 0, false}, {1, 81, false},
      {std::nullopt, 40, true}, {24, std::nullopt, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The start at 5,5 gives an omitted argument a value to keep: row 24 without a column must end
    // at 24,5. It also shows that a refused call moved nothing.
    con().moveCursor(5, 5);
    const std::string context = "row " + (c.row ? std::to_string(*c.row) : "-") + " column " +
                                (c.column ? std::to_string(*c.column) : "-");
    if (c.accepted) {
      con().moveCursor(c.row, c.column);
      expectCursor(c.row.value_or(5), c.column.value_or(5), context);
    } else {
      try {
        con().moveCursor(c.row, c.column);
        ADD_FAILURE() << context << " was accepted";
      } catch (const console::RunError& error) {
        EXPECT_EQ(error.id(), console::errors::illegalFunctionCall) << context;
      }
      expectCursor(5, 5, context + " left the cursor");
    }
  }
}

TEST_F(ConsoleTest, MoveCursorToRow25IsRefusedWhileKeyLabelsShow) {
  // The labels occupy row 25 while they show; other tests here move to that row freely because no
  // labels are on.
  con().switchKeyLabels();
  EXPECT_THROW(con().moveCursor(25, 1), console::RunError);
}

TEST_F(ConsoleTest, SetColorChecksItsArgumentsAndKeepsTheScreen) {
  struct Case {
    std::optional<int> foreground;
    std::optional<int> background;
    std::optional<int> border;
    bool accepted;
    std::uint8_t attribute;
  };
  // The attribute holds blinking in bit 7, the background in bits 4 to 6 and the foreground in
  // bits 0 to 3. Foreground 20 is 16 + 4, so on background 4 it gives 0x80 + 0x40 + 0x04 = 0xC4.
  // Background 9 keeps its low three bits, 1, and with foreground 15 gives 0x1F. A refused call,
  // including one with no argument at all, leaves 0x40.
  const Case cases[] = {
      {20, std::nullopt, std::nullopt, true, 0xC4},  // colour 4, blinking, on red
      {32, std::nullopt, std::nullopt, false, 0x40},
      {std::nullopt, 16, std::nullopt, false, 0x40},
      {std::nullopt, std::nullopt, 16, false, 0x40},
      {-1, std::nullopt, std::nullopt, false, 0x40},
      {std::nullopt, std::nullopt, std::nullopt, false, 0x40},
      {15, 9, std::nullopt, true, 0x1F},  // background 9 shows as 1
  };
  for (const Case& c : cases) {
    // Colours carry over between calls, so each case starts again from 0x40; otherwise an accepted
    // case would change what the next one expects.
    con().setColor(0, 4, 4);
    con().moveCursor(1, 1);
    con().printText("a");
    bool raised = false;
    try {
      con().setColor(c.foreground, c.background, c.border);
    } catch (const console::RunError& error) {
      raised = true;
      EXPECT_EQ(error.id(), console::errors::illegalFunctionCall);
    }
    const std::string context = "foreground " + std::to_string(c.foreground.value_or(-99)) +
                                " background " + std::to_string(c.background.value_or(-99));
    EXPECT_EQ(raised, !c.accepted) << context;
    EXPECT_EQ(con().textAttribute(), c.attribute) << context;
    EXPECT_EQ(con().screen().cell(1, 1).attribute, 0x40) << context << ": old text keeps colours";
  }
}

TEST_F(ConsoleTest, ClearScreenBlanksAllRowsInTheCurrentColours) {
  con().printText("text");
  con().moveCursor(25, 3);
  con().printText("x");
  con().clearScreen();
  expectCursor(1, 1, "after clearing");
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // ASSERT stops at the first wrong cell; EXPECT could report all 2,000 of them.
      ASSERT_EQ(con().screen().cell(row, column), (Cell{' ', 0x40})) << row << "," << column;
    }
  }
}

TEST_F(ConsoleTest, ControlCharactersMoveTheCursor) {
  struct Case {
    int row;
    int column;
    std::uint8_t code;
    int expectedRow;
    int expectedColumn;
  };
  // Tabs go to columns 9, 17 and so on, and from 73 to the pending column 81. Codes 10 and 13 both
  // start the next row, and 11 goes to 1,1. Codes 28 to 31 move right, left, up and down; right
  // and left cross row ends, but at the corners and edges of the window, and on row 25, the cursor
  // stays. Codes 1 and 27 are drawn and advance one column.
  const Case cases[] = {
      {3, 1, 9, 3, 9},      {3, 9, 9, 3, 17},     {3, 73, 9, 3, 81},  {3, 5, 10, 4, 1},
      {3, 5, 13, 4, 1},     {3, 5, 11, 1, 1},     {3, 5, 28, 3, 6},   {3, 80, 28, 4, 1},
      {24, 80, 28, 24, 80}, {25, 80, 28, 25, 80}, {3, 5, 29, 3, 4},   {3, 1, 29, 2, 80},
      {1, 1, 29, 1, 1},     {25, 1, 29, 25, 1},   {3, 5, 30, 2, 5},   {1, 5, 30, 1, 5},
      {25, 5, 30, 25, 5},   {3, 5, 31, 4, 5},     {24, 5, 31, 24, 5}, {3, 5, 1, 3, 6},
      {3, 5, 27, 3, 6},
  };
  for (const Case& c : cases) {
    con().clearScreen();
    con().moveCursor(c.row, c.column);
    con().putChar(c.code);
    expectCursor(c.expectedRow, c.expectedColumn,
                 "code " + std::to_string(c.code) + " from " + std::to_string(c.row) + "," +
                     std::to_string(c.column));
  }
}

// After "ab" the cursor is at column 3, so the tab covers columns 3 to 8 with six blanks and the c
// lands in column 9.
TEST_F(ConsoleTest, TabWritesBlanksAndGlyphCodesAreDrawn) {
  con().printText("ab\tc");
  EXPECT_EQ(rig.trimmedRow(1), "ab      c");
  con().endLine();
  con().putChar(1);
  con().putChar(27);
  EXPECT_EQ(con().screen().cell(2, 1).character, 1);
  EXPECT_EQ(con().screen().cell(2, 2).character, 27);
}

TEST_F(ConsoleTest, CodeTwelveClearsTheScreen) {
  con().printText("gone");
  con().putChar(12);
  EXPECT_EQ(rig.trimmedRow(1), "");
  expectCursor(1, 1, "after code 12");
}

TEST_F(ConsoleTest, BellWaitsForTheSoundingToneThenRings) {
  rig.tones.playTone(200, 9);
  // Read after playTone has returned, so the difference covers only the time putChar spent
  // waiting.
  const auto before = rig.clock.monotonic();
  con().putChar(7);
  EXPECT_EQ(rig.display.bells, 1);
  EXPECT_FALSE(rig.tones.toneSounding());
  // 297 tone periods of 2048 / 1193180 s.
  EXPECT_GE(rig.clock.monotonic() - before, std::chrono::microseconds(509'770));
}

TEST_F(ConsoleTest, KeyLabelRowShowsTheKeyNumbersAndHidesAgain) {
  con().switchKeyLabels();
  std::string expected;
  // Ten fields padded to 8 columns fill the 80 exactly, so the whole row is compared, blanks
  // included.
  for (int key = 1; key <= 10; ++key) {
    std::string field = std::to_string(key);
    field.resize(8, ' ');
    expected += field;
  }
  EXPECT_EQ(rig.row(25), expected);
  con().hideKeyLabels();
  EXPECT_EQ(rig.trimmedRow(25), "");
  con().printText("x");
  con().hideKeyLabels();  // already hidden: nothing changes
  EXPECT_EQ(rig.trimmedRow(1), "x");
}

TEST_F(ConsoleTest, SelectTextModeKeepsContentsAndCursor) {
  con().printText("still here");
  con().selectTextMode();
  EXPECT_EQ(rig.trimmedRow(1), "still here");
  // "still here" has 10 characters, which puts the cursor at column 11.
  expectCursor(1, 11, "after selectTextMode");
}

}  // namespace
