// The four brain-teasers through the real binary in a pseudo-terminal: a
// whole session of each from the menu and back (on 80 x 25 and on 80 x 24),
// another try, a huge entry that ends the run with the "Overflow" report,
// on the terminal and with standard output redirected to a file, and
// symbols pasted into an answer that must not act as the Ctrl keys of their
// codes.
//
// Every trick pauses two seconds after each step. The sessions run the
// program's time of day twenty times faster through libfaketime, leaving its
// monotonic clock alone (a faked monotonic clock can stall its timed waits).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "fixtures/fixtures.h"
#include "harness.h"
#include "screens.h"
#include "temporary_file.h"

namespace {

using namespace std::chrono_literals;
using fixtures::Rows;

// Long enough for a whole trick's pauses at the real speed, should the
// faster clock not take.
constexpr auto trickDeadline = 30s;

e2e::Options fasterClock() {
  e2e::Options options;
  options.environment = {"LD_PRELOAD=" BRAINTEASERS_FAKETIME_LIBRARY, "FAKETIME=+0 x20",
                         "FAKETIME_DONT_FAKE_MONOTONIC=1",
                         // A sanitized build must accept the preloaded library.
                         "ASAN_OPTIONS=verify_asan_link_order=0"};
  return options;
}

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string framed(const Rows& rows) {
  std::string text;
  for (const std::string& row : rows) text += "\n  |" + row + "|";
  return text;
}

Rows rowsOf(e2e::Session& session, int first, int last) {
  Rows rows;
  for (int row = first; row <= last; ++row) rows.push_back(session.rowText(row));
  return rows;
}

// Waits until the cursor stands, shown, on a row that reads text (trailing
// blanks aside): the program asks and waits for an answer there.
bool waitForQuestion(e2e::Session& session, const std::string& text) {
  return session.waitUntil(
      [&] {
        const e2e::CursorView cursor = session.cursor();
        return cursor.visible && session.rowText(cursor.row) == trimmed(text);
      },
      trickDeadline);
}

const std::string menuTitle = std::string(17, ' ') + "HEY, WHIZ-KID, HOW ABOUT SOME BRAIN-TEASERS?";

// Waits for the menu, chooses a trick by its key and waits for its first
// question.
::testing::AssertionResult choose(e2e::Session& session, const std::string& key, const std::string& firstQuestion) {
  if (!e2e::waitForScreen(session, e2e::menuTexts())) {
    return ::testing::AssertionFailure() << "no menu: " << e2e::describe(e2e::differences(session, e2e::menuTexts()));
  }
  session.type(key);
  if (!waitForQuestion(session, firstQuestion)) {
    return ::testing::AssertionFailure() << "no '" << firstQuestion << "'" << framed(rowsOf(session, 1, 24));
  }
  return ::testing::AssertionSuccess();
}

// After the trick's last answer: the menu is drawn anew on a cleared screen,
// and "q" ends the run normally.
::testing::AssertionResult backToTheMenuAndQuit(e2e::Session& session) {
  if (!e2e::waitForScreen(session, e2e::menuTexts())) {
    return ::testing::AssertionFailure() << "no fresh menu: "
                                         << e2e::describe(e2e::differences(session, e2e::menuTexts()));
  }
  session.type("q");
  const std::optional<e2e::ExitStatus> status = session.waitForExit();
  if (!status || !status->exited || status->code != 0) {
    return ::testing::AssertionFailure() << "the quit key did not end the run with code 0";
  }
  return ::testing::AssertionSuccess();
}

// The source line of a trick's statement, in the hexadecimal the report's
// address ends with.
std::string lineAddressOf(const std::string& file, const std::string& statement) {
  std::ifstream source(std::filesystem::path(BRAINTEASERS_TEST_DATA_DIR) / file);
  int number = 0;
  for (std::string line; std::getline(source, line);) {
    ++number;
    if (line.find(statement) != std::string::npos) {
      char text[16];
      std::snprintf(text, sizeof text, "%04X", number);
      return text;
    }
  }
  ADD_FAILURE() << statement << " not found in " << file;
  return {};
}

// Step 4 of AGES & AGES is where an age of 1E37 leaves the range.
const std::regex overflowReport("Overflow in module TEASERS  at address [0-9A-F]{4}:([0-9A-F]{4})");
const std::string overflowingStep = "d = console::multiply(c, Number{50})";

TEST(TricksEndToEnd, EachTrickRunsBelowTheMenuAndGoesBackToItAnew) {
  // 24 rows show the same rows 1 to 24 (row 25 stays blank throughout).
  for (const int terminalRows : {25, 24}) {
    for (const fixtures::TrickSession& trick : fixtures::workedExamples()) {
      SCOPED_TRACE("trick " + trick.key + " on " + std::to_string(terminalRows) + " rows");
      e2e::Options options = fasterClock();
      options.rows = terminalRows;
      e2e::Session session(options);
      ASSERT_TRUE(choose(session, trick.key, trick.answers.front().question));
      for (const fixtures::Answer& answer : trick.answers) {
        ASSERT_TRUE(waitForQuestion(session, answer.question)) << answer.question << framed(rowsOf(session, 1, 24));
        session.type(answer.keys);
      }
      ASSERT_TRUE(waitForQuestion(session, trick.rows.back())) << framed(rowsOf(session, 1, 24));

      // The trick started at row 17 and scrolled the menu up as it went.
      const int count = static_cast<int>(trick.rows.size());
      const int firstRow = std::min(17, 25 - count);
      EXPECT_EQ(rowsOf(session, firstRow, firstRow + count - 1), trick.rows) << framed(rowsOf(session, 1, 24));
      EXPECT_EQ(session.cursor().row, firstRow + count - 1);
      EXPECT_EQ(session.cursor().column, static_cast<int>(trick.rows.back().size()) + 2);
      const int scrolled = 17 - firstRow;
      if (scrolled < 3) {
        EXPECT_EQ(session.rowText(3 - scrolled), menuTitle);
      }
      EXPECT_EQ(session.cell(firstRow, 1).background, 4) << "black on red";
      EXPECT_EQ(session.cell(firstRow, 1).foreground, 0) << "black on red";

      session.type("n\r");
      EXPECT_TRUE(backToTheMenuAndQuit(session));
    }
  }
}

TEST(TricksEndToEnd, YRunsAnotherTryBelowTheFirst) {
  e2e::Session session(fasterClock());
  ASSERT_TRUE(choose(session, "1", "Pick a number from 1 to 9 = "));
  session.type("7\r");
  ASSERT_TRUE(waitForQuestion(session, "you wanna try another? "));
  session.type("y\r");
  ASSERT_TRUE(waitForQuestion(session, "Pick a number from 1 to 9 = "));
  const int row = session.cursor().row;
  EXPECT_EQ(rowsOf(session, row - 2, row), (Rows{"you wanna try another? y", "", "Pick a number from 1 to 9 ="}));
  session.type("1\r");
  ASSERT_TRUE(waitForQuestion(session, "you wanna try another? "));
  EXPECT_EQ(rowsOf(session, 15, 24),
            (Rows{"Pick a number from 1 to 9 = 1", "let's multiply that by 3: 1 x 3 = 3",
                  "let's add 1 to that: 3 + 1 = 4", "now let's multiply THAT by 3: 4 x 3 = 12",
                  "now add back the original number: 12 + 1 = 13", "", "You see, the answer will always end with a 3!",
                  "Strike off the 3, and what's left is the ORIGINAL number! 1", "", "you wanna try another?"}))
      << framed(rowsOf(session, 1, 24));
  session.type("n\r");
  EXPECT_TRUE(backToTheMenuAndQuit(session));
}

// §, ♥ and ♪ show the codes of Ctrl+U (clear the line), Ctrl+C (break) and
// Enter: pasted, they do nothing, and the answer stays as typed.
TEST(TricksEndToEnd, PastedSymbolsOfControlCodesNeitherEditNorEndTheAnswer) {
  e2e::Session session(fasterClock());
  const std::string question = "what is your AGE in years? = ";
  ASSERT_TRUE(choose(session, "3", question));
  session.type("12");
  ASSERT_TRUE(waitForQuestion(session, question + "12"));
  session.type("\u00a7\u2665\u266a");
  ASSERT_TRUE(session.waitForIdle());
  EXPECT_EQ(session.rowText(17), question + "12");
  EXPECT_EQ(session.cursor().column, static_cast<int>(question.size()) + 3);
  session.type("\r");
  const std::string cents = "got any small change (under $1.00)?...how many cents? = ";
  ASSERT_TRUE(waitForQuestion(session, cents)) << framed(rowsOf(session, 1, 24));
  EXPECT_EQ(rowsOf(session, 17, 22),
            (Rows{question + "12", "let's multiply that by 2: 12 x 2 = 24", "let's add 5 to that: 24 + 5 = 29",
                  "now let's multiply that by 50: 29 x 50 = 1450", "and then subtract 365: 1450 - 365 = 1085",
                  trimmed(cents)}))
      << framed(rowsOf(session, 1, 24));
  EXPECT_EQ(session.bells(), 0);
}

TEST(TricksEndToEnd, AHugeAgeEndsTheRunWithTheOverflowReportAndThePause) {
  e2e::Session session(fasterClock());
  ASSERT_TRUE(choose(session, "3", "what is your AGE in years? = "));
  session.type("1E37\r");

  int pauseRow = 0;
  ASSERT_TRUE(session.waitUntil(
      [&] {
        for (int row = 1; row <= 24; ++row) {
          if (session.rowText(row) == "Hit any key to return to system") pauseRow = row;
        }
        return pauseRow != 0;
      },
      trickDeadline))
      << framed(rowsOf(session, 1, 24));
  const Rows rows = rowsOf(session, pauseRow - 4, pauseRow);
  EXPECT_EQ(rows[0], "let's add 5 to that: 2E+37 + 5 = 2E+37") << framed(rows);
  EXPECT_EQ(rows[1], "");
  std::smatch report;
  ASSERT_TRUE(std::regex_match(rows[2], report, overflowReport)) << framed(rows);
  EXPECT_EQ(report[1], lineAddressOf("ages_and_ages.cpp", overflowingStep));
  EXPECT_EQ(rows[3], "");

  EXPECT_FALSE(session.waitForExit(500ms).has_value()) << "the pause waits for a key";
  session.type("x");
  const std::optional<e2e::ExitStatus> status = session.waitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 1);
}

TEST(TricksEndToEnd, WithStandardOutputInAFileTheOverflowReportGoesThereWithoutPause) {
  const e2e::TemporaryFile output("");
  e2e::Options options = fasterClock();
  options.standardOutputFile = output.path();
  {
    e2e::Session session(options);
    ASSERT_TRUE(choose(session, "3", "what is your AGE in years? = "));
    session.type("1E37\r");
    const std::optional<e2e::ExitStatus> status = session.waitForExit(trickDeadline);
    ASSERT_TRUE(status.has_value()) << "no key is awaited" << framed(rowsOf(session, 1, 24));
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 1);
  }
  const std::string bytes = output.contents();
  std::smatch report;
  ASSERT_TRUE(std::regex_match(bytes, report,
                               std::regex("\r\nOverflow in module TEASERS  at address [0-9A-F]{4}:([0-9A-F]{4})\r\n")))
      << "'" << bytes << "'";
  EXPECT_EQ(report[1], lineAddressOf("ages_and_ages.cpp", overflowingStep));
}

}  // namespace
