// Line input: the prompt, the line end after Enter, the answers a Number or
// a text question accepts, and "Redo from start" with its message row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/line_input.h"
#include "console/run_error.h"
#include "fakes.h"

namespace {

constexpr std::string_view numberPrompt = "Pick a number from 1 to 9 = ";
// 21 characters, and 23 with the "? " that inputText can add; the widths worked out below depend
// on this.
constexpr std::string_view textPrompt = "you wanna try another";

// The answers are queued first and the question is asked afterwards, because an input call returns
// only once an answer is accepted. A refused answer therefore needs another one queued behind it.
class LineInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.console.setColor(0, 4, 4);
    rig.console.clearScreen();
  }
  // Each answer typed as a person types it, then Enter.
  void answer(std::initializer_list<std::string_view> answers) {
    // The Enter after each text is what ends the answer, so an empty text stands for pressing
    // Enter alone.
    for (std::string_view text : answers) {
      for (char c : text)
        rig.keys.pressLater(console::KeyEvent::character(static_cast<std::uint8_t>(c)));
      rig.keys.pressLater(console::KeyEvent::character(13));
    }
  }
  // The first entry is screen row 1. The rows are compared without their closing blanks, so the
  // expected texts must not end with blanks either.
  void expectRows(const std::vector<std::string>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rig.trimmedRow(static_cast<int>(i) + 1), rows[i]) << "row " << i + 1;
    }
  }
  void expectCursor(int row, int column) {
    EXPECT_EQ(rig.console.cursorRow(), row);
    EXPECT_EQ(rig.console.cursorColumn(), column);
  }

  // Declared before the input object, which is built from the rig's console and keyboard.
  fakes::Rig rig;
  console::LineInput input{rig.console, rig.keyboard};
};

TEST_F(LineInputTest, NumberAnswersThatAreAccepted) {
  struct Case {
    std::string answer;
    console::Number value;
  };
  // Blanks are dropped wherever they stand, so "12 13" is one number, 1213, and an answer of
  // nothing but blanks counts as 0 like an empty one. A number too small to hold, 1e-39, is taken
  // as 0 without a message, unlike 1e39 in the next test.
  const Case cases[] = {
      {"7", 7},        {"", 0},   {"    ", 0},     {"  12  ", 12}, {"1 2", 12},
      {"12 13", 1213}, {"5%", 5}, {"-3.5", -3.5f}, {"0.1", 0.1f},  {"1e-39", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("answer \"" + c.answer + "\"");
    rig.console.clearScreen();
    answer({c.answer});
    EXPECT_EQ(input.inputNumber(numberPrompt, false), c.value);
    std::string row1 = std::string(numberPrompt) + c.answer;
    // Matches what trimmedRow does to the screen row. With a blank answer this takes away the
    // prompt's own last blank too; the = before it makes sure that something is always found.
    row1.erase(row1.find_last_not_of(' ') + 1);
    expectRows({row1, ""});
    expectCursor(2, 1);
  }
}

TEST_F(LineInputTest, NumberAnswersThatBringRedoFromStart) {
  struct Case {
    std::string answer;
    std::vector<std::string> rowsBelow;  // the rows between the answer and the prompt again
  };
  // The empty first row is the one the cursor goes to after Enter; the messages start below it.
  // Where the value itself is at fault, its own message comes before "Redo from start".
  const Case cases[] = {
      {"12abc", {"", "Redo from start"}},
      {"12,5", {"", "Redo from start"}},
      {"abc", {"", "Redo from start"}},
      {"1-", {"", "Redo from start"}},
      {"1e39", {"", "Overflow", "Redo from start"}},
      {"1e400", {"", "Overflow", "Redo from start"}},
      {"1.5%", {"", "Type mismatch", "Redo from start"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("answer \"" + c.answer + "\"");
    rig.console.clearScreen();
    // The 7 answers the repeated question; without it the call would go on waiting for keys.
    answer({c.answer, "7"});
    EXPECT_EQ(input.inputNumber(numberPrompt, false), 7) << "the second answer";
    std::vector<std::string> rows{std::string(numberPrompt) + c.answer};
    rows.insert(rows.end(), c.rowsBelow.begin(), c.rowsBelow.end());
    rows.push_back(std::string(numberPrompt) + "7");
    // The row the cursor is on after the accepted answer. For "12abc" that makes five rows, and
    // the number of rows is also the cursor's row.
    rows.push_back("");
    expectRows(rows);
    expectCursor(static_cast<int>(rows.size()), 1);
  }
}

TEST_F(LineInputTest, TextAnswers) {
  struct Case {
    std::string answer;
    bool accepted;
    std::string text;
  };
  // A quote counts as such only at the start of the answer, after any blanks: it protects commas,
  // may lack its partner, and allows nothing but blanks after the closing one. Elsewhere, as in
  // ab"c, it is an ordinary character. A comma outside quotes refuses the answer.
  const Case cases[] = {
      {"y", true, "y"},
      {"  y  ", true, "y"},
      {"Y", true, "Y"},
      {"yes please", true, "yes please"},
      {"", true, ""},
      {"   ", true, ""},
      {"\"a, b\"", true, "a, b"},
      {"  \"a, b\"  ", true, "a, b"},
      {"\"a, b", true, "a, b"},
      {"\"\"", true, ""},
      {"ab\"c", true, "ab\"c"},
      {"\"a, b\" x", false, ""},
      {"yes, please", false, ""},
      {"y,", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("answer \"" + c.answer + "\"");
    rig.console.clearScreen();
    answer({c.answer});
    // Queued only for refused answers; after an accepted one it would stay behind and be read by
    // the next case.
    if (!c.accepted) answer({"n"});
    const std::string result = input.inputText(textPrompt, true);
    // The second argument of inputText, true here, is what adds the question mark and the blank.
    const std::string asked = std::string(textPrompt) + "? ";
    std::string row1 = asked + c.answer;
    row1.erase(row1.find_last_not_of(' ') + 1);
    if (c.accepted) {
      EXPECT_EQ(result, c.text);
      expectRows({row1, ""});
      expectCursor(2, 1);
      EXPECT_TRUE(rig.keys.burstsWhenWaiting.empty()) << "asked once";
    } else {
      EXPECT_EQ(result, "n") << "the second answer";
      expectRows({row1, "", "Redo from start", asked + "n", ""});
    }
  }
}

// From column 70 there is room for 11 characters, so the prompt breaks inside a word after "twenty
// char" instead of moving to the next row as a whole.
TEST_F(LineInputTest, ThePromptWrapsWithoutTheFitRule) {
  rig.console.moveCursor(1, 70);
  answer({"x"});
  input.inputText("twenty characters...", false);
  EXPECT_EQ(rig.row(1).substr(69), "twenty char");
  EXPECT_EQ(rig.trimmedRow(2), "acters...x");
}

TEST_F(LineInputTest, TheLineEndStartsFromTheRowWhereEnterWasPressed) {
  // A long answer finished with the cursor back on its first row: the
  // output after it goes over the answer's second row.
  const std::string longAnswer(100, 'a');
  for (char c : longAnswer)
    rig.keys.pressLater(console::KeyEvent::character(static_cast<std::uint8_t>(c)));
  // Home takes the cursor from the second row of the answer back to the first, so Enter is pressed
  // on row 1.
  rig.keys.pressLater(console::KeyEvent::extended(console::keys::home));
  rig.keys.pressLater(console::KeyEvent::character(13));
  EXPECT_EQ(input.inputText(textPrompt, true), longAnswer);
  expectCursor(2, 1);
  // The prompt leaves 80 - 23 = 57 columns on row 1, so 43 of the 100 characters are on row 2,
  // under the cursor.
  EXPECT_EQ(rig.trimmedRow(2), std::string(100 - (80 - 23), 'a')) << "the answer stays shown";
}

// The question starts on the last row of the window and five more rows follow, so everything
// scrolls five times and the first row ends up at 24 - 5 = 19.
TEST_F(LineInputTest, RedoFromStartScrollsAtTheBottomOfTheWindow) {
  rig.console.moveCursor(24, 1);
  answer({"1e39", "3"});
  EXPECT_EQ(input.inputNumber(numberPrompt, false), 3);
  const std::vector<std::string> rows{
      std::string(numberPrompt) + "1e39", "", "Overflow", "Redo from start",
      std::string(numberPrompt) + "3",    ""};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rig.trimmedRow(19 + static_cast<int>(i)), rows[i]) << "row " << 19 + i;
  }
}

// The end of the input and a break must pass through to the caller. Taking them for a bad answer
// would bring up the question again.
TEST_F(LineInputTest, ErrorsWhileTheLineIsEditedAreNotIntercepted) {
  // No carriage return follows the 12, so the input ends while the line is still being edited.
  fakes::Rig redirected("12", true);
  console::LineInput redirectedInput(redirected.console, redirected.keyboard);
  try {
    redirectedInput.inputNumber(numberPrompt, false);
    FAIL() << "the end of the input ends the run";
  } catch (const console::RunError& error) {
    EXPECT_EQ(error.id(), console::errors::inputPastEndOfFile);
  }
  EXPECT_EQ(redirected.trimmedRow(1), std::string(numberPrompt) + "12");

  // Code 3 is Ctrl+C.
  rig.keys.pressLater(console::KeyEvent::character(3));
  EXPECT_THROW(input.inputText(textPrompt, true), console::BreakEnd);
}

TEST_F(LineInputTest, RedirectedAnswersEndWithCarriageReturns) {
  // The carriage return ends the answer. The line feed after it is read as the first key of the
  // next line, where it is Ctrl+J and adds nothing to the text.
  fakes::Rig redirected("12\r\n5\r\n", true);
  console::LineInput redirectedInput(redirected.console, redirected.keyboard);
  EXPECT_EQ(redirectedInput.inputNumber(numberPrompt, false), 12);
  EXPECT_EQ(redirectedInput.inputNumber(numberPrompt, false), 5)
      << "the line feed left over does nothing at the next prompt";
}

}  // namespace
