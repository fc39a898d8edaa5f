// Terminals of fewer than 25 rows: the view of the text window through a
// brain-teaser, against the same run on 25 rows, which shows the screen
// model whole; and tmux, whose status line leaves 23 rows of an 80 x 24
// terminal, playing one through.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "screens.h"

namespace e2e {
namespace {

const std::string firstQuestion = "Pick a number from 1 to 9 =";
const std::string lastQuestion = "you wanna try another?";
constexpr int menuOutputRow = 17;

bool shows(Session& session, const std::string& text) {
  for (int row = 1; row <= std::min(session.rows(), 25); ++row) {
    if (session.rowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// The model's cursor row, read from the whole screen: the mark's while it
// shows, else the row below the last line printed (each step ends its line).
int cursorRowOf(Session& whole) {
  const CursorView cursor = whole.cursor();
  if (cursor.visible) return cursor.row;
  int last = 0;
  for (int row = 1; row <= 24; ++row) {
    if (!whole.rowText(row).empty()) last = row;
  }
  return std::min(last + 1, 24);
}

// The view on `rows` rows follows the cursor: it moves from where it was
// only as far as it takes to hold the cursor's row.
int viewTopAfter(int top, int cursorRow, int rows) {
  return std::min(std::clamp(top, std::max(1, cursorRow - rows + 1), cursorRow), 25 - rows);
}

// Whether the short terminal shows the whole one's rows from `top` on, with
// the cursor on its cell.
bool showsView(Session& shortOne, Session& whole, int top, std::string& wrong) {
  const int rows = shortOne.rows();
  for (int row = 1; row <= rows; ++row) {
    if (shortOne.rowText(row) != whole.rowText(top + row - 1)) {
      wrong = "row " + std::to_string(row) + " \"" + shortOne.rowText(row) + "\", model row " +
              std::to_string(top + row - 1) + " \"" + whole.rowText(top + row - 1) + "\"";
      return false;
    }
  }
  const CursorView mark = whole.cursor();
  const CursorView cursor = shortOne.cursor();
  if (mark.visible != cursor.visible ||
      (mark.visible && (cursor.row != mark.row - top + 1 || cursor.column != mark.column))) {
    wrong = "cursor at " + std::to_string(cursor.row) + "," + std::to_string(cursor.column);
    return false;
  }
  return true;
}

// Plays the first brain-teaser on both terminals at once; at the menu, at
// each worked step and at each question the short one shows its view.
TEST(ViewEndToEnd, FewerRowsShowTheViewThatHoldsTheCursorsRow) {
  for (const int rows : {23, 16, 12}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    Options shortOptions;
    shortOptions.rows = rows;
    Session shortOne(shortOptions);
    Session whole;
    int top = 1;
    std::string wrong;
    // Polls until both show the same state, then checks the short one's view.
    const auto expectView = [&](const std::string& where, std::optional<int> cursorRow = std::nullopt) {
      const bool same = shortOne.waitUntil([&] {
        const int expected = viewTopAfter(top, cursorRow.value_or(cursorRowOf(whole)), rows);
        if (!showsView(shortOne, whole, expected, wrong)) return false;
        top = expected;
        return true;
      });
      EXPECT_TRUE(same) << where << ": " << wrong;
    };
    ASSERT_TRUE(waitForScreen(whole, menuTexts()));
    // The menu leaves the output on row 17, where a brain-teaser starts.
    expectView("the menu", menuOutputRow);
    for (Session* session : {&shortOne, &whole}) session->type("1");
    ASSERT_TRUE(whole.waitUntil([&] { return shows(whole, firstQuestion); }));
    expectView("the first question");
    for (Session* session : {&shortOne, &whole}) session->type("7\r");
    // Each worked step shows for its two-second pause.
    int steps = 0;
    for (std::string last; !shows(whole, lastQuestion) && steps < 10; ++steps) {
      ASSERT_TRUE(whole.waitUntil([&] {
        const std::string now = whole.rowText(std::max(cursorRowOf(whole) - 1, 1));
        if (now == last) return false;
        last = now;
        return true;
      })) << "no step after \""
          << last << "\"";
      expectView("the step \"" + last + "\"");
    }
    EXPECT_GE(steps, 3);
    expectView("the last question");
    // A resize between heights redraws the view at once, holding the cursor.
    for (const int next : {rows == 12 ? 16 : 12, 23, rows}) {
      shortOne.resize(next, 80);
      top = 1;
      const int height = next;
      const bool same = shortOne.waitUntil(
          [&] { return showsView(shortOne, whole, viewTopAfter(1, cursorRowOf(whole), height), wrong); });
      EXPECT_TRUE(same) << "resized to " << next << " rows: " << wrong;
    }
    for (Session* session : {&shortOne, &whole}) session->type("n\rq");
    EXPECT_TRUE(shortOne.waitForExit().has_value());
    EXPECT_TRUE(whole.waitForExit().has_value());
  }
}

TEST(ViewEndToEnd, ElevenRowsShowTheNotice) {
  Options options;
  options.rows = 11;
  Session session(options);
  EXPECT_TRUE(session.waitUntil([&] { return shows(session, "12 rows"); })) << session.rowText(1);
  EXPECT_FALSE(shows(session, "BRAIN-TEASERS"));
}

// tmux at 80 x 24 with its status line: the program has 23 rows.
TEST(ViewEndToEnd, PlaysABrainTeaserInATmuxPaneUnderItsStatusLine) {
  const std::string socket = "brainteasers-view-" + std::to_string(getpid());
  Options options;
  options.rows = 24;
  Session tmux({"/usr/bin/tmux", "-L", socket, "-f", "/dev/null", "new-session", BRAINTEASERS_BINARY}, options);
  EXPECT_TRUE(tmux.waitUntil([&] { return shows(tmux, "4) HAPPY BIRTH-DATE"); })) << tmux.rowText(10);
  tmux.type("1");
  EXPECT_TRUE(tmux.waitUntil([&] { return shows(tmux, firstQuestion); }));
  tmux.type("7\r");
  EXPECT_TRUE(tmux.waitUntil([&] { return shows(tmux, lastQuestion); }, 20s)) << tmux.rowText(22);
  EXPECT_TRUE(shows(tmux, "let's multiply that by 3: 7 x 3 = 21"));
  EXPECT_EQ(tmux.cursor().row, 23) << "the prompt on the pane's last row";
  EXPECT_FALSE(tmux.rowText(24).empty()) << "tmux's status line";
  tmux.type("n\rq");
  const std::optional<ExitStatus> status = tmux.waitForExit();
  if (!status) {
    Session({"/usr/bin/tmux", "-L", socket, "kill-server"}, {}).waitForExit();
  }
  ASSERT_TRUE(status.has_value()) << "the program in tmux did not end";
}

}  // namespace
}  // namespace e2e
