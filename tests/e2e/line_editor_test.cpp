// The line editor in the real terminal: typing and editing at the first
// trick's prompt with the cursor shape, a long paste, Ctrl+C, the key-number
// row on a terminal of 24 rows, and redirected input that runs out inside a
// prompt.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "temporary_file.h"

namespace {

using e2e::CursorShape;
using e2e::Session;
using namespace std::chrono_literals;

constexpr std::string_view prompt = "Pick a number from 1 to 9 = ";
constexpr int promptRow = 17;
constexpr int lineColumn = 29;  // the column after the prompt

bool cursorIs(Session& session, int row, int column, CursorShape shape) {
  const e2e::CursorView cursor = session.cursor();
  return cursor.visible && cursor.row == row && cursor.column == column && cursor.shape == shape;
}

// The row of the prompt as shown: the terminal's rows lose their trailing
// blanks.
std::string promptRowWith(std::string_view line) {
  return line.empty() ? std::string(prompt.substr(0, prompt.size() - 1)) : std::string(prompt) + std::string(line);
}

// Waits until the prompt stands on the row with the cursor after it.
bool waitForThePrompt(Session& session, int row) {
  return session.waitUntil([&] {
    return session.rowText(row) == promptRowWith("") && cursorIs(session, row, lineColumn, CursorShape::underline);
  });
}

// Starts the program and chooses the first trick, which asks for a number
// at row 17.
::testing::AssertionResult reachThePrompt(Session& session) {
  if (!session.waitForText(3, 18, "HEY, WHIZ-KID")) return ::testing::AssertionFailure() << "no menu";
  session.type("1");
  if (!waitForThePrompt(session, promptRow)) {
    return ::testing::AssertionFailure() << "no prompt: row " << promptRow << " reads \"" << session.rowText(promptRow)
                                         << "\"";
  }
  return ::testing::AssertionSuccess();
}

// Row 25 does not fit on 24 rows: while Ctrl+T shows the key numbers
// there, the view moves down a row; the second Ctrl+T moves it back.
TEST(LineEditorEndToEnd, KeyNumberRowShowsOnTwentyFourRows) {
  e2e::Options options;
  options.rows = 24;
  Session session(options);
  ASSERT_TRUE(reachThePrompt(session));
  std::string keyNumbers;
  for (int key = 1; key <= 10; ++key) {
    keyNumbers.resize(static_cast<std::size_t>(8 * (key - 1)), ' ');
    keyNumbers += std::to_string(key);
  }
  session.type("\x14");
  EXPECT_TRUE(session.waitUntil([&] {
    return session.rowText(24) == keyNumbers && session.rowText(promptRow - 1) == promptRowWith("") &&
           cursorIs(session, promptRow - 1, lineColumn, CursorShape::underline);
  })) << "row 24 reads \""
      << session.rowText(24) << "\"";
  session.type("7\x14");
  EXPECT_TRUE(session.waitUntil([&] {
    return session.rowText(promptRow) == promptRowWith("7") &&
           session.rowText(3).find("HEY, WHIZ-KID") != std::string::npos &&
           cursorIs(session, promptRow, lineColumn + 1, CursorShape::underline);
  })) << "row "
      << promptRow << " reads \"" << session.rowText(promptRow) << "\"";
}

TEST(LineEditorEndToEnd, TypingAndEditingShowTheLineAndTheInsertModeInTheCursor) {
  Session session;
  ASSERT_TRUE(reachThePrompt(session));
  struct Step {
    const char* what;
    std::string_view keys;
    std::string_view line;  // as shown after the prompt
    int cursorColumn;
    CursorShape shape;
  };
  const Step steps[] = {
      {"typing", "abc", "abc", lineColumn + 3, CursorShape::underline},
      {"Home", "\x1b[H", "abc", lineColumn, CursorShape::underline},
      {"Ins: a block while inserting", "\x1b[2~", "abc", lineColumn, CursorShape::block},
      {"typed in insert mode", "X", "Xabc", lineColumn + 1, CursorShape::block},
      {"Left switches insert off", "\x1b[D", "Xabc", lineColumn, CursorShape::underline},
      {"typed in overwrite mode", "Y", "Yabc", lineColumn + 1, CursorShape::underline},
      {"Del", "\x1b[3~", "Ybc", lineColumn + 1, CursorShape::underline},
      {"Ctrl+E deletes to the end", "\x05", "Y", lineColumn + 1, CursorShape::underline},
      {"Esc clears", "\x1b", "", lineColumn, CursorShape::underline},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    session.type(step.keys);
    const std::string row = promptRowWith(step.line);
    EXPECT_TRUE(session.waitUntil([&] {
      return session.rowText(promptRow) == row && cursorIs(session, promptRow, step.cursorColumn, step.shape);
    })) << "row \""
        << session.rowText(promptRow) << "\", cursor at column " << session.cursor().column;
  }
  EXPECT_EQ(session.bells(), 0);

  // A bad answer: the line end from the prompt's row, "Redo from start",
  // and the prompt again with the cursor after it.
  session.type("12abc\r");
  EXPECT_TRUE(session.waitForText(promptRow + 2, 1, "Redo from start"));
  EXPECT_TRUE(waitForThePrompt(session, promptRow + 3));
  EXPECT_EQ(session.rowText(promptRow), std::string(prompt) + "12abc");
  EXPECT_EQ(session.rowText(promptRow + 1), "");
}

// Entries without Ss: the families known to take DECSCUSR are sent it, by
// TERM or by the variables their emulators set; the Linux console is not.
TEST(LineEditorEndToEnd, TheCursorShapeGoesToTheFamiliesThatTakeItWhereTheEntryIsSilent) {
  const struct Case {
    const char* family;
    std::vector<std::string> environment;
    bool sent;
  } cases[] = {
      {"rxvt-unicode", {"TERM=rxvt-unicode-256color", "COLORTERM=rxvt-xpm"}, true},
      {"kitty", {"TERM=xterm-kitty", "KITTY_WINDOW_ID=1"}, true},
      {"mlterm", {"TERM=mlterm", "MLTERM=3.9.3"}, true},
      {"Konsole", {"TERM=konsole-256color", "KONSOLE_VERSION=230804"}, true},
      {"VTE", {"TERM=xterm-color", "VTE_VERSION=7006"}, true},
      {"tmux", {"TERM=screen", "TMUX=/tmp/tmux-0/default,1,0"}, true},
      {"GNU screen in kitty", {"TERM=screen", "STY=1.pts-0.host", "KITTY_WINDOW_ID=1"}, true},
      {"the Linux console", {"TERM=linux"}, false},
      {"GNU screen on the Linux console", {"TERM=screen", "STY=1.tty1.host", "COLORTERM"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    e2e::Options options;
    options.environment = c.environment;
    Session session(options);
    ASSERT_TRUE(session.waitForText(3, 18, "HEY, WHIZ-KID"));
    session.type("1");
    // Overwrite shows as an underline, insert (Ins) as a block; where
    // nothing is sent, the terminal's own block stays.
    EXPECT_TRUE(session.waitUntil([&] {
      return session.rowText(promptRow) == promptRowWith("") &&
             cursorIs(session, promptRow, lineColumn, c.sent ? CursorShape::underline : CursorShape::block);
    })) << "row "
           " << session.rowText(promptRow) << "
           "";
    session.type("\x1b[2~");
    ASSERT_TRUE(session.waitForIdle());
    EXPECT_TRUE(cursorIs(session, promptRow, lineColumn, CursorShape::block));
    const std::string& output = session.output();
    const bool decscusr = output.find("\x1b[1 q") != std::string::npos || output.find("\x1b[3 q") != std::string::npos;
    EXPECT_EQ(decscusr, c.sent) << "DECSCUSR in the output";
  }
}

TEST(LineEditorEndToEnd, APasteOf300CharactersRingsAndKeepsTheFirst255) {
  Session session;
  ASSERT_TRUE(reachThePrompt(session));
  std::string paste;
  for (int i = 0; i < 300; ++i) paste.push_back(static_cast<char>('a' + i % 26));
  // Home after it: once the cursor is back at the start, the whole paste
  // has been taken.
  session.type(paste + "\x1b[H");
  ASSERT_TRUE(session.waitUntil([&] {
    return session.bells() >= 1 && cursorIs(session, promptRow, lineColumn, CursorShape::underline);
  })) << session.bells()
      << " bells";

  // The line as shown: the rest of the prompt's row and the rows below it.
  // However the keys were batched on their way in, it is the first 255.
  std::string line = session.rowText(promptRow).substr(prompt.size());
  for (int row = promptRow + 1; row <= promptRow + 4; ++row) line += session.rowText(row);
  EXPECT_EQ(line, paste.substr(0, 255));
}

TEST(LineEditorEndToEnd, CtrlCBreaksTheRunAfterTheTypedLine) {
  Session session;
  ASSERT_TRUE(reachThePrompt(session));
  session.type("42");
  ASSERT_TRUE(session.waitForText(promptRow, lineColumn, "42"));
  session.type("\x1b[H\x03");  // the cursor at the start: the break goes to the end first
  EXPECT_TRUE(session.waitForText(promptRow, lineColumn, "42*Break*"));
  EXPECT_TRUE(session.waitForText(promptRow + 1, 1, "Hit any key to return to system"));
  EXPECT_FALSE(session.waitForExit(500ms).has_value()) << "the pause waits for a key";
  session.type("x");
  const std::optional<e2e::ExitStatus> status = session.waitForExit();
  ASSERT_TRUE(status.has_value()) << "the run ends after the pause";
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 130);
}

TEST(LineEditorEndToEnd, RedirectedInputEndingInsideAPromptReportsInputPastEndOfFile) {
  const e2e::TemporaryFile input("112");  // the menu choice, then an answer without its Enter
  e2e::Options options;
  options.standardInputFile = input.path();
  Session session(options);
  const std::optional<e2e::ExitStatus> status = session.waitForExit();
  ASSERT_TRUE(status.has_value()) << "no pause: the input is not the keyboard";
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 1);
  EXPECT_EQ(session.rowText(promptRow), std::string(prompt) + "12");
  EXPECT_EQ(session.rowText(promptRow + 1).rfind("Input past end of file in module ", 0), 0u)
      << session.rowText(promptRow + 1);
  EXPECT_EQ(session.rowText(promptRow + 2), "");
}

}  // namespace
