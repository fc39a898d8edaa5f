// The line editor: the editing keys and the insert mode, the display of the
// line over several rows and at the bottom of the window, the cursor mark,
// batching of typed-ahead keys, the length limit, break and end of input.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "console/line_editor.h"
#include "console/run_error.h"
#include "fakes.h"

namespace {

using console::CursorShape;
using console::KeyEvent;

// The editing keys come in two kinds: control characters, given by their code, and extended keys,
// given by a key number. The scripts below mix both with plain text.
constexpr KeyEvent enter = KeyEvent::character(13);
constexpr KeyEvent backspace = KeyEvent::character(8);
constexpr KeyEvent tab = KeyEvent::character(9);
constexpr KeyEvent esc = KeyEvent::character(27);
constexpr KeyEvent home = KeyEvent::extended(console::keys::home);
constexpr KeyEvent end = KeyEvent::extended(console::keys::end);
constexpr KeyEvent left = KeyEvent::extended(console::keys::left);
constexpr KeyEvent right = KeyEvent::extended(console::keys::right);
constexpr KeyEvent ctrlLeft = KeyEvent::extended(console::keys::ctrlLeft);
constexpr KeyEvent ctrlRight = KeyEvent::extended(console::keys::ctrlRight);
constexpr KeyEvent ctrlEnd = KeyEvent::extended(console::keys::ctrlEnd);
constexpr KeyEvent ins = KeyEvent::extended(console::keys::insert);
constexpr KeyEvent del = KeyEvent::extended(console::keys::del);
constexpr KeyEvent f1 = KeyEvent::extended(console::keys::f1);
constexpr KeyEvent f12 = KeyEvent::extended(console::keys::f12);
constexpr KeyEvent up = KeyEvent::extended(console::keys::up);
constexpr KeyEvent altX = KeyEvent::extended(45);
// Maps a letter to its control code by subtracting '@' (64): 'R' is 82 and gives 18, '^' is 94 and
// gives 30. The letter has to be a capital or one of the signs next to the capitals; a small 'r'
// (114) would give 50, which is the digit 2.
constexpr KeyEvent ctrl(char letter) {
  return KeyEvent::character(static_cast<std::uint8_t>(letter - '@'));
}

// A key script: texts stand for their characters, one key each.
using Key = std::variant<std::string, KeyEvent>;
// Flattens the script in order, so {"ab", left} becomes three key events. An empty text adds no
// key.
std::vector<KeyEvent> script(std::initializer_list<Key> keys) {
  std::vector<KeyEvent> events;
  for (const Key& key : keys) {
    if (const auto* text = std::get_if<std::string>(&key)) {
      // The cast keeps bytes above 127 from turning negative where char is signed.
      for (char c : *text) events.push_back(KeyEvent::character(static_cast<std::uint8_t>(c)));
    } else {
      events.push_back(std::get<KeyEvent>(key));
    }
  }
  return events;
}

// Brings a text to exactly one screen row, the form in which whole rows are compared. Besides
// filling with blanks, resize cuts off whatever is longer than the row.
std::string padded(std::string text) {
  text.resize(console::screenColumns, ' ');
  return text;
}

constexpr std::string_view prompt = "Q= ";
// Tied to the length of the prompt: its three characters take columns 1 to 3 when it starts at
// column 1. Change both together.
constexpr int promptEnd = 4;  // the column after the prompt

// The tests put a prompt on the screen, queue all the keys, then call edit() and look at the
// screen, the bells and the presents recorded by the rig. The keys must be queued first, because
// edit() comes back only when the line has ended or an exception leaves it.
class LineEditorTest : public ::testing::Test {
 protected:
  // The colour is set before the screen is cleared, so that the blank screen is black on red. That
  // is attribute 0x40 (4 * 16 + 0), which the key label test looks for on row 25.
  void SetUp() override {
    con().setColor(0, 4, 4);
    con().clearScreen();
  }
  console::Console& con() { return rig.console; }
  // Leaves the cursor right after the text. That matters because editLine is given no position:
  // the line begins where the cursor stands, here at column 4.
  void writePrompt(int row = 1, int column = 1, std::string_view text = prompt) {
    con().moveCursor(row, column);
    for (char c : text) con().putChar(static_cast<std::uint8_t>(c));
  }
  // Each key typed on its own, as a person types: the editor waits for
  // every one of them.
  void typeOneByOne(const std::vector<KeyEvent>& keys) {
    for (const KeyEvent key : keys) rig.keys.pressLater(key);
  }
  std::string edit() { return editor.editLine(); }
  void expectCursor(int row, int column, const std::string& context) {
    EXPECT_EQ(con().cursorRow(), row) << context;
    EXPECT_EQ(con().cursorColumn(), column) << context;
  }

  // Rows 1 to 4 show exactly the prompt and the line: every glyph as typed,
  // blanks where the line shrank.
  void expectRowsShowThePromptAndTheLine(const std::string& line) {
    // Prompt and line are treated as one run of cells cut into rows of 80. A line of 123
    // characters makes 126 cells: 80 on row 1, 46 on row 2, and rows 3 and 4 must be blank.
    const std::string shown = std::string(prompt) + line;
    // Four rows are enough for every line: 3 cells of prompt and 255 of text make 258, and four
    // rows have 320.
    for (int row = 1; row <= 4; ++row) {
      const std::size_t from = static_cast<std::size_t>(row - 1) * console::screenColumns;
      // The size is tested first because substr throws when it starts beyond the end of the text,
      // as it would for the rows below a short line.
      EXPECT_EQ(rig.row(row), padded(from < shown.size() ? shown.substr(from, 80) : ""))
          << "row " << row;
    }
  }

  // Has to stay ahead of the editor: members are constructed in the order of declaration, and the
  // editor is built from the rig's console and keyboard.
  fakes::Rig rig;
  console::LineEditor editor{rig.console, rig.keyboard};
};

// Runs every case through the same editor and rig, so a case also depends on the editor dropping
// the state of the line before. "Ins inserts" ends with insert on; if that lasted, Ctrl+R in the
// next case would switch it off and give "Xbc".
TEST_F(LineEditorTest, EditingKeysGiveTheLineAndTheCursorWhereEnterWasPressed) {
  struct Case {
    const char* what;
    std::vector<KeyEvent> keys;  // Enter follows
    std::string line;
    std::size_t cursorIndex;  // where Enter was pressed
    // Cases that leave this out expect silence, so an unwanted bell fails them too.
    int bells = 0;
  };
  // Used three times for a line of 123 characters, which runs on to the second row behind the
  // prompt.
  const std::string fortyOne(41, 'x');
  // Indexes count from 0 at the first character of the line. In "one two  three" the cursor starts
  // at 14; Ctrl+Left goes to 9 and then 4, so X replaces the t of "two" and the cursor ends at 5.
  // Tab moves to the next multiple of 8: from 3 to 8, from 8 to 16. From 250 it would reach 256,
  // past the limit of 255, so the whole Tab is refused with a bell.
  const Case cases[] = {
      {"typing", script({"abc"}), "abc", 3},
      {"typed characters overwrite", script({"abc", home, "X"}), "Xbc", 1},
      {"Ins inserts", script({"abc", home, ins, "X"}), "Xabc", 1},
      {"Ctrl+R inserts", script({"abc", home, ctrl('R'), "X"}), "Xabc", 1},
      {"a second Ins overwrites again", script({"abc", home, ins, ins, "X"}), "Xbc", 1},
      {"Left switches insert off", script({"abc", home, ins, left, "X"}), "Xbc", 1},
      {"Home switches insert off", script({"abc", home, ins, home, "X"}), "Xbc", 1},
      {"Ctrl+J does nothing but switch insert off", script({"abc", home, ins, ctrl('J'), "X"}),
       "Xbc", 1},
      {"Backspace keeps insert", script({"abc", home, right, ins, backspace, "XY"}), "XYbc", 2},
      {"Tab keeps insert", script({"abc", home, ins, tab, "X"}), std::string(8, ' ') + "Xabc", 9},
      {"Del keeps insert", script({"abc", home, ins, del, "X"}), "Xbc", 1},
      {"F1 keeps insert", script({"abc", home, ins, f1, "X"}), "Xabc", 1},
      {"Up keeps insert and rings", script({"abc", home, ins, up, "X"}), "Xabc", 1, 1},
      {"Right at the end types a blank", script({"ab", right}), "ab ", 3},
      {"Ctrl+\\ is Right", script({"ab", KeyEvent::character(28), "c"}), "ab c", 4},
      {"Right inside the line moves", script({"ab", home, right, "X"}), "aX", 2},
      {"Left", script({"abc", left, left, "X"}), "aXc", 2},
      {"Ctrl+] is Left", script({"abc", KeyEvent::character(29), "X"}), "abX", 3},
      {"Left at the start does nothing", script({"abc", home, left, "X"}), "Xbc", 1},
      {"End", script({"abc", home, end, "X"}), "abcX", 4},
      {"Ctrl+K and Ctrl+N are Home and End", script({"abc", ctrl('K'), "X", ctrl('N'), "Y"}),
       "XbcY", 4},
      {"Backspace at the end", script({"abc", backspace}), "ab", 2},
      {"Backspace inside", script({"abc", left, backspace}), "ac", 1},
      {"Backspace at the start removes the first character", script({"abc", home, backspace}), "bc",
       0},
      {"Backspace on an empty line", script({backspace}), "", 0},
      {"Del inside", script({"abc", home, del}), "bc", 0},
      {"Del at the end does nothing", script({"abc", del}), "abc", 3},
      {"Tab at index 3 adds 5 blanks", script({"abc", tab}), "abc" + std::string(5, ' '), 8},
      {"Tab at index 8 adds 8 blanks", script({"abcdefgh", tab}), "abcdefgh" + std::string(8, ' '),
       16},
      {"Tab overwrites", script({"abcdefghij", home, tab}), std::string(8, ' ') + "ij", 8},
      {"Tab stops count from the line, not the screen", script({"a", tab, tab}),
       "a" + std::string(15, ' '), 16},
      {"Tab refused over 255", script({std::string(250, 'x'), tab}), std::string(250, 'x'), 250, 1},
      {"Esc clears", script({"123", esc}), "", 0},
      {"Ctrl+U clears", script({"123", ctrl('U'), "9"}), "9", 1},
      {"Esc switches insert off", script({"123", home, ins, esc, "9", home, "8"}), "8", 1},
      {"Ctrl+End deletes to the end", script({"abcdef", left, left, left, ctrlEnd}), "abc", 3},
      {"Ctrl+E deletes to the end", script({"abcdef", home, ctrl('E')}), "", 0},
      {"Ctrl+Left to the word before", script({"one two  three", ctrlLeft, ctrlLeft, "X"}),
       "one Xwo  three", 5},
      {"Ctrl+B from a non-word run", script({"ab,,  ", ctrl('B'), "X"}), "Xb,,  ", 1},
      {"Ctrl+Left stops at 0", script({"one", ctrlLeft, ctrlLeft, "X"}), "Xne", 1},
      {"Ctrl+Right to the next word", script({"one two  three", home, ctrlRight, ctrlRight, "X"}),
       "one two  Xhree", 10},
      {"Ctrl+F to the end", script({"one,,", home, ctrl('F'), "X"}), "one,,X", 6},
      {"words are letters and digits only", script({"a1_b2", ctrlLeft, "X"}), "a1_X2", 4},
      {"F1 to F12 do nothing silently", script({"ab", f1, f12, "c"}), "abc", 3},
      {"the other extended keys ring", script({"ab", up, altX, "c"}), "abc", 3, 2},
      {"Ctrl+G, Ctrl+L, Ctrl+^ and Ctrl+_ ring",
       script({"a", ctrl('G'), ctrl('L'), ctrl('^'), ctrl('_')}), "a", 1, 4},
      {"control codes and 127 are typed", script({ctrl('A'), ctrl('D'), "\x7f"}), "\x01\x04\x7f",
       3},
      {"Enter inside the line", script({"abc", home, right}), "abc", 1},
      {"a line over two rows", script({fortyOne, fortyOne, fortyOne}),
       fortyOne + fortyOne + fortyOne, 123},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rig keeps counting over all cases, so the count starts again here.
    rig.display.bells = 0;
    con().clearScreen();
    writePrompt();
    typeOneByOne(c.keys);
    typeOneByOne({enter});
    EXPECT_EQ(edit(), c.line);
    EXPECT_EQ(rig.display.bells, c.bells);
    // Turns the index into a cell counted from the top left corner. Index 123 is cell 126, which
    // is row 1 + 126 / 80 = 2 and column 1 + 126 % 80 = 47.
    const std::size_t at = promptEnd - 1 + c.cursorIndex;
    expectCursor(1 + static_cast<int>(at / 80), 1 + static_cast<int>(at % 80),
                 "the cursor where Enter was pressed");
    expectRowsShowThePromptAndTheLine(c.line);
    // A key left over would mean that the line ended too early, and it would also be taken as the
    // first key of the next case.
    EXPECT_TRUE(rig.keys.burstsWhenWaiting.empty()) << "every key was taken";
  }
}

// A line that gets shorter must clean up the rows it no longer reaches, not just the row of the
// cursor. Each case first fills three rows and then removes one character or many.
TEST_F(LineEditorTest, ShrinkingLeavesBlanksOverEveryCellTheLineShowed) {
  struct Case {
    const char* what;
    std::vector<KeyEvent> keys;
    std::string line;
  };
  // With the prompt this is 173 cells: two full rows and 13 cells on the third. Taking one
  // character out at the start moves characters across both row ends.
  const std::string long170(170, 'q');
  const Case cases[] = {
      {"Esc over three rows", script({long170, esc}), ""},
      {"Backspace at the start of three rows", script({long170, home, backspace}),
       std::string(169, 'q')},
      {"Del across the wraps", script({"a", long170, home, del}), long170},
      {"Ctrl+End from the first row", script({long170, home, right, ctrlEnd}), "q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    con().clearScreen();
    writePrompt();
    typeOneByOne(c.keys);
    typeOneByOne({enter});
    EXPECT_EQ(edit(), c.line);
    // Rows 2 and 3 are compared over their full width, so a stale q at the old end of the line is
    // found.
    expectRowsShowThePromptAndTheLine(c.line);
  }
}

// Before the insertion the line has 78 characters, so b stands in column 80 and c alone on row 2.
// The two new characters push the last a and the b over the row end as well, which gives "abc"
// there.
TEST_F(LineEditorTest, InsertingShiftsTheRestOfTheLineOverTheWrap) {
  writePrompt();
  typeOneByOne(script({std::string(76, 'a'), "bc", home, ins, "XY", enter}));
  EXPECT_EQ(edit(), "XY" + std::string(76, 'a') + "bc");
  // 3 cells of prompt, 2 inserted characters and 75 of the 76 a's fill the 80 columns.
  EXPECT_EQ(rig.row(1), "Q= XY" + std::string(75, 'a'));
  EXPECT_EQ(rig.row(2), padded("abc"));
  expectCursor(1, 6, "after the inserted characters");
}

// Follows the cursor mark through a whole line. Typing each key on its own makes the editor
// present the screen before each one, so the recorded marks show the state after the key before.
TEST_F(LineEditorTest, TheCursorMarkShowsTheInsertModeOnlyWhileAKeyIsAwaited) {
  writePrompt();
  typeOneByOne(script({"a", ins, "b", left, enter}));
  edit();
  struct Expected {
    CursorShape shape;
    int column;
  };
  // In order: the empty line at column 4, after a, after Ins (new shape, same column), after b,
  // and after Left, which steps back and switches insert off again.
  const Expected waits[] = {{CursorShape::thinUnderline, 4},
                            {CursorShape::thinUnderline, 5},
                            {CursorShape::lowerHalf, 5},
                            {CursorShape::lowerHalf, 6},
                            {CursorShape::thinUnderline, 5}};
  // An assertion that stops the test, because the loop below uses the same index for both lists.
  ASSERT_EQ(rig.display.cursorMarks.size(), std::size(waits)) << "one present per key awaited";
  for (std::size_t i = 0; i < std::size(waits); ++i) {
    const console::CursorMark& mark = rig.display.cursorMarks[i];
    EXPECT_TRUE(mark.visible) << "wait " << i;
    EXPECT_EQ(mark.shape, waits[i].shape) << "wait " << i;
    EXPECT_EQ(mark.row, 1) << "wait " << i;
    EXPECT_EQ(mark.column, waits[i].column) << "wait " << i;
  }
  // Read from the screen itself: the recorded marks end with the wait for Enter, as no present
  // follows that key.
  EXPECT_FALSE(rig.screen().cursorMark().visible) << "hidden once the line is finished";
}

TEST_F(LineEditorTest, TheBellIsRungWithTheCursorMarkHidden) {
  writePrompt();
  // Up rings but leaves the line and the cursor alone, so nothing else in this test can cause a
  // present besides the bell and the two waits.
  typeOneByOne(script({up, enter}));
  edit();
  ASSERT_EQ(rig.display.bells, 1);
  // Shown: at the first wait, with the bell, at the wait for Enter.
  ASSERT_EQ(rig.display.cursorMarks.size(), 3u);
  EXPECT_FALSE(rig.display.cursorMarks[1].visible);
}

// When the text fills a row exactly, the cursor has no column left there. The cases reach that
// place by typing, by Right, by End, and by crossing the row end in both directions.
TEST_F(LineEditorTest, AtThePendingWrapTheCursorStandsOnColumnOneOfTheNextRow) {
  struct Case {
    const char* what;
    std::vector<KeyEvent> keys;  // before the wait that is looked at
    int row;
    int column;
  };
  // 3 cells of prompt and 77 characters make 80, so the next index is cell 80: row 2, column 1.
  const std::string toColumn80(77, 'w');
  const Case cases[] = {
      {"after typing up to column 80", script({toColumn80}), 2, 1},
      {"after Right at the end", script({std::string(76, 'w'), right}), 2, 1},
      {"after End", script({toColumn80, home, end}), 2, 1},
      {"Left from column 1 goes to column 80 above", script({toColumn80, left}), 1, 80},
      {"Right from column 80 to column 1 below", script({toColumn80, "x", left, left, right}), 2,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    con().clearScreen();
    // Drops the marks of the case before, so that those left belong to this line.
    rig.display.cursorMarks.clear();
    writePrompt();
    typeOneByOne(c.keys);
    typeOneByOne({enter});
    edit();
    // The last mark is the one of the wait for Enter, which shows the cursor after all the keys of
    // the case.
    const console::CursorMark& mark = rig.display.cursorMarks.back();
    EXPECT_EQ(mark.row, c.row);
    EXPECT_EQ(mark.column, c.column);
  }
}

// The prompt itself fills the row, so the place for the first character has to be found before
// anything is typed.
TEST_F(LineEditorTest, APromptEndingAtColumn80StartsTheLineOnTheNextRow) {
  writePrompt(1, 1, std::string(78, '.') + "= ");
  // Column 81 means that the wrap is still pending: the cursor is past the last column but not yet
  // on row 2. The test is pointless without this starting point.
  ASSERT_EQ(con().cursorColumn(), 81);
  typeOneByOne(script({"12", home, enter}));
  EXPECT_EQ(edit(), "12");
  EXPECT_EQ(rig.trimmedRow(2), "12");
  expectCursor(2, 1, "the origin is column 1 of the next row");
  // The first mark was recorded before any key was taken, so the editor had already settled on row
  // 2 by then.
  EXPECT_EQ(rig.display.cursorMarks.front().row, 2);
  EXPECT_EQ(rig.display.cursorMarks.front().column, 1);
}

// Row 24 is the bottom of the window, so the line can only get a row of its own if everything
// moves up by one: "above" from 23 to 22 and the prompt from 24 to 23.
TEST_F(LineEditorTest, APromptEndingAtColumn80OnTheLastRowScrollsFirst) {
  con().moveCursor(23, 1);
  con().printText("above");
  writePrompt(24, 1, std::string(78, '.') + "= ");
  typeOneByOne(script({"7", enter}));
  EXPECT_EQ(edit(), "7");
  EXPECT_EQ(rig.trimmedRow(22), "above");
  // The prompt's closing blank is missing here because trimmedRow drops blanks at the end.
  EXPECT_EQ(rig.trimmedRow(23), std::string(78, '.') + "=");
  EXPECT_EQ(rig.trimmedRow(24), "7");
  expectCursor(24, 2, "after the 7");
}

// The start of the line is on the screen and moves with it when the window scrolls. Home and Esc
// must then go to the row where the prompt is now, not to row 24 where it was written.
TEST_F(LineEditorTest, WritingPastTheLastRowMovesTheLineAndThePromptUp) {
  struct Case {
    const char* what;
    std::vector<KeyEvent> keys;
    std::vector<std::string> rows;  // rows 21 to 24, trimmed
    int cursorRow;
    int cursorColumn;
  };
  // With the prompt, a77 fills the first row exactly, and b80 then fills the second. In the last
  // two cases the cursor reaches a third row, so the window scrolls twice and the prompt goes from
  // row 24 to 22.
  const std::string a77(77, 'a');
  const std::string b80(80, 'b');
  const Case cases[] = {
      {"a line over two rows", script({a77, "bb"}), {"", "", "Q= " + a77, "bb"}, 24, 3},
      {"the line ends at column 80: the cursor's row scrolls in",
       script({a77}),
       {"", "", "Q= " + a77, ""},
       24,
       1},
      {"clearing after scrolling goes back to the moved origin",
       script({a77, b80, "c", esc}),
       {"", "Q=", "", ""},
       22,
       4},
      {"Home after scrolling", script({a77, b80, home}), {"", "Q= " + a77, b80, ""}, 22, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    con().clearScreen();
    writePrompt(24);
    typeOneByOne(c.keys);
    typeOneByOne({enter});
    edit();
    for (int row = 21; row <= 24; ++row) {
      // The expected rows begin with screen row 21, hence the offset.
      EXPECT_EQ(rig.trimmedRow(row), c.rows[static_cast<std::size_t>(row - 21)]) << "row " << row;
    }
    expectCursor(c.cursorRow, c.cursorColumn, "after Enter");
  }
}

// Prompt and 76 characters take 79 cells, and the inserted X brings them to 80 while the cursor
// stays near the start. Enter still has to visit the end of the line and then return.
TEST_F(LineEditorTest, EnterPassesOverALineEndingAtColumn80AndComesBack) {
  // The line reaches column 80 by an insertion far from its end, so the
  // cell after it has not been touched before Enter.
  writePrompt();
  // Marks row 2 beforehand, so that a blank written there can be told from a cell that was left
  // alone.
  con().moveCursor(2, 1);
  con().printText("zzz");
  // Back behind the prompt, since the line starts at the cursor.
  con().moveCursor(1, 4);
  typeOneByOne(script({std::string(76, 'a'), home, ins, "X", enter}));
  EXPECT_EQ(edit(), "X" + std::string(76, 'a'));
  EXPECT_EQ(rig.row(2), padded(" zz")) << "the blank at column 1 of the next row";
  expectCursor(1, 5, "back where Enter was pressed");
}

TEST_F(LineEditorTest, CtrlTSwitchesTheKeyLabelRowAndLeavesTheCursor) {
  writePrompt();
  typeOneByOne(script({"ab", ctrl('T')}));
  rig.keys.pressLater(enter);
  EXPECT_EQ(edit(), "ab");
  std::string labels;
  // Each label is the key number in a field of 8 columns, so ten of them fill the 80 columns; the
  // tenth is "10" and six blanks.
  for (int key = 1; key <= 10; ++key) labels += padded(std::to_string(key)).substr(0, 8);
  EXPECT_EQ(rig.row(25), labels);
  EXPECT_TRUE(con().keyLabelsShown());
  expectCursor(1, 6, "the cursor did not move");

  // A second line on the same row, begun where the first one left the cursor, now switching the
  // labels off.
  typeOneByOne(script({ctrl('T'), enter}));
  edit();
  EXPECT_EQ(rig.row(25), padded(""));
  // The row must also get the colour of the screen back, not just blank characters.
  EXPECT_EQ(rig.screen().cell(25, 1).attribute, 0x40);
}

// A break leaves editLine by an exception, but the screen must be in order first: waiting
// characters are shown and the cursor stands behind the whole line. The second case then uses the
// same editor again.
TEST_F(LineEditorTest, BreakMovesToTheEndOfTheLineAndEndsTheRun) {
  struct Case {
    const char* what;
    KeyEvent breakKey;
  };
  const Case cases[] = {{"Ctrl+C", ctrl('C')}, {"Ctrl+Break", KeyEvent::breakKey()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    con().clearScreen();
    writePrompt();
    // Typed ahead together: the pending characters go in before the break.
    typeOneByOne(script({"abc", home}));
    // One burst with the break key last, which has the editor holding two characters when it meets
    // the break.
    rig.keys.burstsWhenWaiting.push_back(
        {KeyEvent::character('d'), KeyEvent::character('e'), c.breakKey});
    EXPECT_THROW(edit(), console::BreakEnd);
    EXPECT_EQ(rig.trimmedRow(1), "Q= dec");
    // Column 7 is behind the c; after the e alone the cursor would have been at column 6.
    expectCursor(1, 7, "at the end of the line");
  }
}

TEST_F(LineEditorTest, EndOfRedirectedInputRaisesInputPastEndOfFileAtTheEndOfTheLine) {
  // The two 0x1d codes are Ctrl+], that is Left, and take the cursor from index 3 back to 1.
  // Without them the cursor would be at the end of the line anyway. There is no prompt, so the
  // line starts at column 1.
  fakes::Rig redirected("12x\x1d\x1d", true);
  console::LineEditor redirectedEditor(redirected.console, redirected.keyboard);
  // Handed to editLine so that the test knows which place the error has to report: the caller's,
  // not one inside the editor.
  const console::SourceLocation where = console::SourceLocation::current();
  try {
    redirectedEditor.editLine(where);
    FAIL() << "no error raised";
  } catch (const console::RunError& error) {
    EXPECT_EQ(error.id(), console::errors::inputPastEndOfFile);
    EXPECT_EQ(error.where().text(), console::CallSite::of(where).text());
  }
  EXPECT_EQ(redirected.trimmedRow(1), "12x");
  EXPECT_EQ(redirected.console.cursorColumn(), 4) << "moved to the end of the line";
}

// A paste goes in 16 characters at a time. A batch that would pass 255 puts
// in as many as fit and rings once; after that every batch is refused with
// its bell. So the line is the first 255 characters typed however the keys
// were batched (a batch refused whole would let a later, smaller one fit and
// splice the line). The same whether the keyboard hands the paste's text
// over in runs or one key at a time.
TEST_F(LineEditorTest, TheLineHoldsTheFirst255CharactersTypedHoweverTheyAreBatched) {
  struct Case {
    const char* what;
    std::vector<KeyEvent> oneByOne;  // typed first, each on its own
    std::string pasted;              // then typed ahead as one burst
    std::string line;
    int bells;
  };
  std::string letters;
  // A repeating alphabet instead of one letter, so that a lost, doubled or swapped batch changes
  // the text.
  for (int i = 0; i < 300; ++i) letters.push_back(static_cast<char>('A' + i % 26));
  // 240 is 15 full batches, so the limit falls inside the first batch of eights: 15 of its 16 go
  // in with a bell. The other 44 make three more batches, each refused with a bell, 4 in all.
  const std::string sevens(240, '7');
  const std::string eights(60, '8');
  // In the overwriting case the cursor is at 253: a and b replace the last two characters, the
  // other six would pass 255, and the batch rings once. In the case with editing keys, \b removes
  // the b and \t goes on from index 2 to 8, which puts six blanks after "ac".
  const Case cases[] = {
      {"255 typed one by one", script({letters.substr(0, 255)}), "", letters.substr(0, 255), 0},
      {"the 256th typed one by one is refused", script({letters.substr(0, 256)}), "",
       letters.substr(0, 255), 1},
      {"a paste of exactly 255", {}, letters.substr(0, 255), letters.substr(0, 255), 0},
      {"a paste of 256 keeps 255", {}, letters.substr(0, 256), letters.substr(0, 255), 1},
      // 18 full batches and one of 12: the 16th fills the line, the last
      // three are refused.
      {"a paste of 300 keeps the first 255", {}, letters, letters.substr(0, 255), 4},
      {"240 sevens then 60 eights", {}, sevens + eights, sevens + eights.substr(0, 15), 4},
      {"a paste after 250 typed", script({letters.substr(0, 250)}), "abcdefgh",
       letters.substr(0, 250) + "abcde", 1},
      {"a paste inserted at the start of a long line", script({std::string(250, 'x'), home, ins}),
       "abcdefgh", "abcde" + std::string(250, 'x'), 1},
      {"a paste overwriting the end of a full line", script({letters.substr(0, 255), left, left}),
       "abcdefgh", letters.substr(0, 253) + "ab", 1},
      {"a paste with editing keys and a symbol in it",
       {},
       "ab\bc\td\x82" + letters.substr(0, 20),
       "ac      d\x82" + letters.substr(0, 20),
       0},
      // The 16th batch: ten letters, the symbol, five letters; 15 fit.
      {"a paste with a symbol across the limit",
       {},
       letters.substr(0, 250) + "\x82" + letters.substr(0, 10),
       letters.substr(0, 250) + "\x82" + letters.substr(0, 4),
       2},
  };
  for (const bool textInRuns : {true, false}) {
    // Set before the keys are queued, and the whole table is run again for the other way of
    // handing them over.
    rig.keys.textInRuns = textInRuns;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (textInRuns ? ", text in runs" : ", key by key"));
      rig.display.bells = 0;
      con().clearScreen();
      writePrompt();
      typeOneByOne(c.oneByOne);
      // Queued after the single keys and before Enter, since the order of queuing is the order of
      // typing. Cases without a paste queue no burst.
      if (!c.pasted.empty()) rig.keys.typeLater(c.pasted);
      typeOneByOne({enter});
      EXPECT_EQ(edit(), c.line);
      EXPECT_EQ(rig.display.bells, c.bells);
      expectRowsShowThePromptAndTheLine(c.line);
    }
  }
}

// At 255 characters, typing over existing ones is still allowed because the length stays the same.
// a and b replace two x's and Backspace takes out the b, which leaves a and 253 x's.
TEST_F(LineEditorTest, FullLineKeepsItsEditingKeys) {
  writePrompt();
  typeOneByOne(script({std::string(255, 'x'), home, "ab", backspace, enter}));
  EXPECT_EQ(edit(), "a" + std::string(253, 'x'));
}

// Drawing the screen for every key would make pasted text slow. Keys that are already waiting must
// all be worked off before the editor presents the screen, even when they fill more than one
// batch.
TEST_F(LineEditorTest, ABurstOfTypedAheadKeysCostsOnePresent) {
  struct Case {
    const char* what;
    std::size_t burst;
  };
  const Case cases[] = {{"fewer than a batch", 10}, {"several batches", 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    con().clearScreen();
    writePrompt();
    // Reset after the prompt is written, so that the count covers the editing alone.
    rig.display.presents = 0;
    rig.display.cursorMarks.clear();
    const std::string burst(c.burst, 'k');
    // These keys are there from the start, while Enter comes only once the editor waits; that wait
    // causes the single present.
    rig.keys.type(burst);
    rig.keys.pressLater(enter);
    EXPECT_EQ(edit(), burst);
    EXPECT_EQ(rig.display.presents, 1) << "only the wait for Enter";
    // Looks at the last presented picture rather than the current screen. A burst of 10 fills
    // columns 4 to 13, so its last k is at 3 + 10 and the cursor one further.
    EXPECT_EQ(rig.display.shown.cell(1, 3 + static_cast<int>(c.burst)).character, 'k')
        << "the whole burst shown at that present";
    EXPECT_EQ(rig.display.cursorMarks.back().column, 4 + static_cast<int>(c.burst));
  }
}

// Two lines with one editor: the second has its own text and its own starting row, and nothing of
// "ab" may turn up in it.
TEST_F(LineEditorTest, EveryLineStartsAfresh) {
  writePrompt();
  typeOneByOne(script({"ab", ins, enter}));
  EXPECT_EQ(edit(), "ab");
  con().endLine();
  writePrompt(2);
  typeOneByOne(script({"cd", home, "X", enter}));
  EXPECT_EQ(edit(), "Xd") << "empty line, insert mode off";
}

}  // namespace
