// The frame of the run: the report, the pause, "*Break*", the shutdown
// order and the exit codes.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/run_error.h"
#include "console/runtime.h"
#include "fakes.h"

namespace {

// The trailing blank belongs to the name, so a report reads "TEASERS  at address" with two blanks.
constexpr std::string_view moduleName = "TEASERS ";

class RuntimeTest : public ::testing::Test {
 protected:
  // Runs the program in a new Runtime on the rig's own parts, so a test can inspect the screen,
  // keys and speaker afterwards. The first redirection flag is for input, the second for output;
  // the default redirects neither, and then an error or a break waits for a key.
  int run(const std::function<void()>& program, console::Redirection redirection = {}) {
    console::Runtime runtime(console::RuntimeParts{rig.console, rig.keyboard, rig.tones, rig.clock,
                                                   rig.standardOutput, rig.display, redirection,
                                                   moduleName});
    return runtime.run(program);
  }
  // A program that has printed a line and then fails where it stands.
  std::function<void()> failingWith(std::uint16_t id) {
    return [this, id] {
      rig.console.setColor(0, 4, 4);
      rig.console.clearScreen();
      // The line is left unfinished, so the report has to move to row 2 by itself before it
      // prints.
      rig.console.printText("some output");
      console::raiseError(id, location);
    };
  }

  fakes::Rig rig;
  // Shared by the failing program and the expected text: the tests compute the address from it
  // rather than spelling it out.
  console::SourceLocation location = console::SourceLocation::current();
};

TEST_F(RuntimeTest, NormalEndLeavesTheScreenAndEndsWithCodeZero) {
  const int code = run([this] {
    rig.console.printText("quit screen");
    rig.console.endLine();
    rig.keys.type("x");
    console::endProgram();
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(rig.keys.waits, 0) << "no error state: no pause";
  EXPECT_EQ(rig.trimmedRow(1), "quit screen");
  EXPECT_EQ(rig.trimmedRow(2), "") << "no message, no pause";
  EXPECT_EQ(rig.display.takes, 1);
  EXPECT_EQ(rig.display.handBacks, 1);
  EXPECT_EQ(rig.display.shown.outputRow(), 2);
  EXPECT_EQ(rig.keys.keys.size(), 1u) << "no key awaited";
}

TEST_F(RuntimeTest, ErrorOnTheConsoleShowsTheReportABlankLineAndThePause) {
  // These keys must not answer the pause. typedWhenWaiting supplies k only once the wait begins,
  // so one wait and an empty queue together show that the type-ahead was dropped first.
  rig.keys.type("typed before");
  rig.keys.typedWhenWaiting = "k";
  const int code = run(failingWith(console::errors::overflow));

  EXPECT_EQ(code, 1);
  EXPECT_EQ(rig.keys.waits, 1) << "the error state brings the pause, which waits for one key";
  const std::string address = console::CallSite::of(location).text();
  EXPECT_EQ(rig.trimmedRow(1), "some output");
  EXPECT_EQ(rig.trimmedRow(2), "Overflow in module TEASERS  at address " + address);
  EXPECT_EQ(rig.trimmedRow(3), "");
  EXPECT_EQ(rig.trimmedRow(4), "Hit any key to return to system");
  EXPECT_EQ(rig.console.cursorRow(), 5);
  EXPECT_EQ(rig.console.cursorColumn(), 1);
  EXPECT_TRUE(rig.keys.keys.empty()) << "the answer key was taken";
  EXPECT_TRUE(rig.standardOutput.bytes.empty());
  EXPECT_EQ(rig.screen().cell(2, 1).attribute, 0x40) << "the report has no colour of its own";
}

TEST_F(RuntimeTest, ErrorWithOutputRedirectedWritesTheReportThereWithoutPause) {
  const int code = run(failingWith(console::errors::inputPastEndOfFile), {false, true});
  EXPECT_EQ(code, 1);
  EXPECT_EQ(rig.standardOutput.bytes, "\r\nInput past end of file in module TEASERS  at address " +
                                          console::CallSite::of(location).text() + "\r\n");
  EXPECT_EQ(rig.trimmedRow(2), "") << "nothing on the screen";
}

TEST_F(RuntimeTest, ErrorWithInputRedirectedHasNoPause) {
  const int code = run(failingWith(console::errors::overflow), {true, false});
  EXPECT_EQ(code, 1);
  EXPECT_EQ(rig.trimmedRow(2).substr(0, 8), "Overflow");
  EXPECT_EQ(rig.trimmedRow(4), "");
  EXPECT_EQ(rig.keys.waits, 0);
}

// Ids 1 and 8 have no message of their own and share the general one. 0x9007 has the same low byte
// as 7, "Out of memory", so the id has to be compared in its full width.
TEST_F(RuntimeTest, ReportNamesTheMessageOfEachError) {
  struct Case {
    std::uint16_t id;
    std::string message;
  };
  // clang-format off
  const Case cases[] = {
      {5, "Illegal function call in module "},
      {7, "Out of memory in module "},
      {13, "Type mismatch in module "},
      {1, "Unprintable error in module "},
      {8, "Unprintable error in module "},
      {0x9007, "Out of stack space in module "},
  };
  // clang-format on
  for (const Case& c : cases) {
    rig.standardOutput.bytes.clear();
    // With both directions redirected the report goes to the byte buffer and no pause needs a key.
    run(failingWith(c.id), {true, true});
    // Offset 2 skips the \r\n that comes before the report.
    EXPECT_EQ(rig.standardOutput.bytes.substr(2, c.message.size()), c.message) << "id " << c.id;
  }
}

TEST_F(RuntimeTest, BreakWritesBreakAfterTheLineThenThePause) {
  const int code = run(
      [this] {
        rig.console.printText("Pick a number = 12");
        rig.keys.type("typed ahead");
        rig.keys.typedWhenWaiting = "k";
        console::reportBreak();
      },
      {false, false});
  // 130 is 128 + 2, the shell convention for a run ended by SIGINT.
  EXPECT_EQ(code, 130);
  EXPECT_EQ(rig.keys.waits, 1) << "the break state brings the pause, which waits for one key";
  // Unlike an error report, the break text stays on the current line, and the prompt follows on
  // the next row with no blank one between.
  EXPECT_EQ(rig.trimmedRow(1), "Pick a number = 12*Break*");
  EXPECT_EQ(rig.trimmedRow(2), "Hit any key to return to system");
  EXPECT_GE(rig.keys.discards, 1) << "the break empties the type-ahead";
}

TEST_F(RuntimeTest, TheDisplayGoesBackWithTheKeyLabelRowBlank) {
  struct Case {
    const char* end;
    std::function<void()> ending;
    console::Redirection redirection;
  };
  const Case cases[] = {
      {"normal end", [] { console::endProgram(); }, {}},
      {"run-time error", [] { console::raiseError(console::errors::overflow); }, {true, true}},
      {"break",
       [this] {
         // This case runs without redirection, so its pause needs an answer; the error case has no
         // pause because both directions are redirected.
         rig.keys.typedWhenWaiting = "k";
         console::reportBreak();
       },
       {}},
  };
  for (const Case& c : cases) {
    rig.console.setColor(0, 4, 4);
    rig.console.clearScreen();
    // This call toggles the labels, so it shows them in each round only because the run before it
    // left them hidden.
    rig.console.switchKeyLabels();
    ASSERT_EQ(rig.trimmedRow(25).substr(0, 1), "1");
    run([&] { c.ending(); }, c.redirection);
    EXPECT_FALSE(rig.console.keyLabelsShown()) << c.end;
    for (int column = 1; column <= console::screenColumns; ++column) {
      // The blanks keep the 0x40 set by setColor above: the row is cleared in the screen's own
      // colour.
      EXPECT_EQ(rig.display.shown.cell(25, column), (console::Cell{' ', 0x40}))
          << c.end << ", column " << column;
    }
  }
}

TEST_F(RuntimeTest, TheEndOfTheRunCutsASoundingToneOff) {
  run([this] {
    rig.tones.playTone(200, 9);
    console::endProgram();
  });
  EXPECT_FALSE(rig.tones.toneSounding());
  EXPECT_GE(rig.speaker.stops, 2) << "reset at start, stopped at the end";
  // Shows that a tone did start, so the silence checked above comes from cutting it off.
  ASSERT_EQ(rig.speaker.tones.size(), 1u);
}

TEST_F(RuntimeTest, RunningOutOfMemoryIsReportedAsOutOfMemory) {
  // A bad_alloc carries no source location, which is why the expected address is all zeros.
  const int code = run([] { throw std::bad_alloc(); }, {true, true});
  EXPECT_EQ(code, 1);
  EXPECT_EQ(rig.standardOutput.bytes,
            "\r\nOut of memory in module TEASERS  at address 0000:0000\r\n");
}

TEST_F(RuntimeTest, AFaultOfTheProgramStillHandsTheDisplayBack) {
  // A logic_error is not turned into an exit code: it passes through run to the caller, and the
  // display is handed back on the way.
  EXPECT_THROW(run([] { throw std::logic_error("fault"); }), std::logic_error);
  EXPECT_EQ(rig.display.handBacks, 1);
}

}  // namespace
