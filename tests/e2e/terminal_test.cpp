// The real binary's use of the terminal: every mode given back on the way
// out, the screen's size and the border around it, and the colours for what
// the terminal says it can show.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "screens.h"
#include "temporary_file.h"

namespace e2e {
namespace {

// Names each setting that differs, with its value now and before. Equal settings give an empty
// string, so a test compares the result with "" and a failure prints exactly the fields that were
// not put back.
std::string termiosDifferences(const termios& now, const termios& before) {
  std::string found;
  const auto compare = [&](const char* name, unsigned long a, unsigned long b) {
    if (a != b) found += std::string(" ") + name + " " + std::to_string(a) + " (was " + std::to_string(b) + ")";
  };
  compare("c_iflag", now.c_iflag, before.c_iflag);
  compare("c_oflag", now.c_oflag, before.c_oflag);
  compare("c_cflag", now.c_cflag, before.c_cflag);
  compare("c_lflag", now.c_lflag, before.c_lflag);
  compare("ispeed", cfgetispeed(&now), cfgetispeed(&before));
  compare("ospeed", cfgetospeed(&now), cfgetospeed(&before));
  for (std::size_t i = 0; i < NCCS; ++i) {
    // The temporary string behind c_str() lives until the call returns, which is as long as
    // compare reads it.
    compare(("c_cc[" + std::to_string(i) + "]").c_str(), now.c_cc[i], before.c_cc[i]);
  }
  return found;
}

// Comparing these texts rather than the numbers makes a failure name the signal. The field that
// does not apply, the code of a signalled run or the signal of an exited one, stays out of the
// comparison.
std::string statusText(const ExitStatus& status) {
  return status.exited ? "exit code " + std::to_string(status.code) : std::string("signal ") + strsignal(status.signal);
}

// The program has ended as expected, and left the terminal as it found it.
void expectEndedAndGivenBack(Session& session, const ExitStatus& expected, const std::string& context) {
  const std::optional<ExitStatus> status = session.waitForExit();
  // A failed ASSERT leaves this helper but not the test that called it, so a loop over cases goes
  // on with the next one.
  ASSERT_TRUE(status.has_value()) << context << ": still running";
  EXPECT_EQ(statusText(*status), statusText(expected)) << context;
  EXPECT_EQ(termiosDifferences(session.terminalSettings(), session.initialSettings()), "") << context;
  // The menu hides the cursor and a prompt turns it into an underline, so a visible block shows
  // that both changes were undone.
  EXPECT_TRUE(session.cursor().visible) << context;
  EXPECT_EQ(session.cursor().shape, CursorShape::block) << context;
  EXPECT_FALSE(session.alternateScreen()) << context;
  EXPECT_FALSE(session.keypadApplicationMode()) << context;
  EXPECT_FALSE(session.cursorKeysApplicationMode()) << context;
  EXPECT_TRUE(session.penIsDefault()) << context;
}

// The fields are whether the program exited, its exit code and the signal that ended it.
constexpr ExitStatus exitCode(int code) { return {true, code, 0}; }
constexpr ExitStatus endedBy(int signal) { return {false, 0, signal}; }

TEST(Terminal, IsGivenBackOnEveryWayOut) {
  struct Case {
    std::string name;
    std::function<void(Session&)> end;
    ExitStatus expected;
  };
  // Each case gets a session of its own, since its action ends the program.
  std::vector<Case> cases = {{"quit", [](Session& s) { s.type("q"); }, exitCode(0)}};
  // Every signal whose default ends the program, crashes included.
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS,
                     SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL}) {
    // The name is a std::string because strsignal may reuse its buffer at the next call. The
    // signal is captured by value: the lambda runs in the later loop, when this loop's variable is
    // gone.
    cases.push_back({strsignal(signal), [signal](Session& s) { s.sendSignal(signal); }, endedBy(signal)});
  }
  for (const Case& c : cases) {
    Session session;
    ASSERT_TRUE(waitForScreen(session, menuTexts())) << c.name << ": " << describe(differences(session, menuTexts()));
    // Checked while the program still runs: a mode switched on here and off again at the end would
    // pass the checks that follow the exit.
    EXPECT_FALSE(session.keypadApplicationMode()) << c.name << ": keypad mode changed at the menu";
    c.end(session);
    expectEndedAndGivenBack(session, c.expected, c.name);
  }
}

// A terminal that takes no output (Scroll Lock, a stalled link) holds the
// restore bytes back, but neither the end nor the settings: not even when
// a second signal comes while the first is handled, on whichever thread.
TEST(Terminal, SignalsEndTheRunWithTheSettingsBackWhileTheTerminalTakesNoOutput) {
  Session session;
  ASSERT_TRUE(waitForScreen(session, menuTexts())) << describe(differences(session, menuTexts()));
  // The output stops only once the menu stands, because the wait above needs the menu's bytes to
  // arrive.
  session.suspendOutput(true);
  session.sendSignal(SIGTERM);
  // Sent without a wait between the two. If the first is still pending, the second merges with it,
  // as ordinary signals do not queue; otherwise it can arrive during the handling of the first.
  session.sendSignal(SIGTERM);
  const std::optional<ExitStatus> status = session.waitForExit();
  // Output resumes before the first assertion, so a run that is still going is not left stalled
  // when the test returns early.
  session.suspendOutput(false);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(statusText(*status), statusText(endedBy(SIGTERM)));
  // The cursor and the modes are not checked here, as the bytes that would restore them may have
  // been held back. The settings do not travel through the output.
  EXPECT_EQ(termiosDifferences(session.terminalSettings(), session.initialSettings()), "");
}

// As nohup starts it, or a shell a job in the background without job
// control: the signals ignored then stay ignored.
TEST(Terminal, SignalsIgnoredAtTheStartStayIgnored) {
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
    Options options;
    // An ignored signal stays ignored across exec, so the program starts with this disposition
    // already in place.
    options.ignoredSignals = {signal};
    Session session(options);
    ASSERT_TRUE(waitForScreen(session, menuTexts())) << strsignal(signal);
    session.sendSignal(signal);
    // A program that is idle after the signal is still running. The exit code 0 after "q" then
    // confirms that the signal was not merely acted on late.
    ASSERT_TRUE(session.waitForIdle()) << strsignal(signal) << " ended the run";
    session.type("q");
    expectEndedAndGivenBack(session, exitCode(0), strsignal(signal));
    EXPECT_TRUE(differences(session, quitTexts()).empty()) << strsignal(signal);
  }
}

// What the user does: at each question (empty: the menu) the keys typed.
struct Step {
  std::string question;
  std::string keys;
};

const std::string ageQuestion = "what is your AGE in years? =";

::testing::AssertionResult follow(Session& session, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    // A question counts only on the cursor's row, so the text of an earlier one still on the
    // screen does not let the keys out too soon. With no steps the function succeeds at once.
    const bool asked = step.question.empty() ? waitForScreen(session, menuTexts()) : session.waitUntil([&] {
      return session.rowText(session.cursor().row).find(step.question) != std::string::npos;
    });
    if (!asked) return ::testing::AssertionFailure() << "no " << (step.question.empty() ? "menu" : step.question);
    session.type(step.keys);
  }
  return ::testing::AssertionSuccess();
}

// Looks at the screen as it is, without waiting, so it belongs after the program's end. A text
// that wraps onto a second row is not found.
bool screenShows(Session& session, std::string_view text) {
  for (int row = 1; row <= 25; ++row) {
    if (session.rowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// As `brainteasers | true`: the report or "*Break*" cannot be written, and
// the run still ends as it would have.
TEST(Terminal, StandardOutputThatNoOneReadsEndsTheRunWithItsOwnCode) {
  struct Case {
    const char* name;
    // Without a value the keys come from the terminal, typed by the steps.
    std::optional<std::string> input;
    std::vector<Step> steps;
    int code;
  };
  // Ctrl+C at a prompt exits with 130, which is 128 plus SIGINT's number 2. In the second case the
  // "3" chooses the trick that asks for the age, and the input ends at that question.
  const Case cases[] = {
      {"Ctrl+C at a prompt", std::nullopt, {{"", "3"}, {ageQuestion, "12\x03"}}, 130},
      {"redirected input ending in a prompt", "3", {}, 1},
  };
  for (const Case& c : cases) {
    const TemporaryFile input(c.input.value_or(""));
    Options options;
    // A write to a pipe without a reader raises SIGPIPE, whose default action would end the run by
    // signal. The check for an exit code therefore fails if that happens before the run is over.
    options.standardOutputToClosedPipe = true;
    if (c.input) options.standardInputFile = input.path();
    Session session(options);
    ASSERT_TRUE(follow(session, c.steps)) << c.name;
    expectEndedAndGivenBack(session, exitCode(c.code), c.name);
  }
}

// As `brainteasers <&-` or `brainteasers >&-`: a closed handle reads and
// writes nothing, like /dev/null, and the terminal stays the terminal.
TEST(Terminal, ClosedStandardDescriptorsAreNotTakenForTheTerminal) {
  struct Case {
    const char* name;
    std::vector<int> closed;
    std::vector<Step> steps;
    int code;
  };
  // A closed input counts as input at its end, so the menu leaves with 0, as it does for an empty
  // file. With only the output closed the keyboard still works, and Ctrl+C at the age question
  // gives 130.
  const Case cases[] = {
      {"<&-: input that ends at the menu", {0}, {}, 0},
      {">&-: *Break* to nowhere and no pause", {1}, {{"", "3"}, {ageQuestion, "\x03"}}, 130},
      {"<&- >&- 2>&-", {0, 1, 2}, {}, 0},
  };
  for (const Case& c : cases) {
    Options options;
    // Opening a file takes the lowest free descriptor. With 0 or 1 closed, the terminal's own
    // handle could land on that number and pass for standard input or output.
    options.closedDescriptors = c.closed;
    Session session(options);
    ASSERT_TRUE(follow(session, c.steps)) << c.name;
    expectEndedAndGivenBack(session, exitCode(c.code), c.name);
    EXPECT_FALSE(screenShows(session, "*Break*")) << c.name << ": standard output went to the terminal";
  }
}

// Settings a user may have left on the terminal: the run works as on a
// terminal without them, and they are there again afterwards.
TEST(Terminal, TheUsersTerminalFlagsChangeNothingAndComeBack) {
  struct Case {
    const char* name;
    tcflag_t inputFlags;
    tcflag_t outputFlags;
  };
  // What each flag would do if it stayed in force: IGNCR drops the Enter key's carriage return,
  // ISTRIP clears the eighth bit of each byte read, OCRNL turns carriage returns in the output
  // into line feeds, and OLCUC turns small letters into capitals. With ISTRIP the bytes C3 A9
  // would arrive as 43 29, the two characters "C)", and the one backspace would leave the "C" in
  // front of the 7.
  const Case cases[] = {
      {"igncr", IGNCR, 0},
      {"istrip", ISTRIP, 0},
      {"ocrnl", 0, OCRNL},
      {"olcuc", 0, OLCUC},
  };
  for (const Case& c : cases) {
    Options options;
    options.inputFlags = c.inputFlags;
    options.outputFlags = c.outputFlags;
    Session session(options);
    EXPECT_TRUE(waitForScreen(session, menuTexts())) << c.name << ": " << describe(differences(session, menuTexts()));
    // A key of two bytes typed and taken back, then Enter.
    EXPECT_TRUE(follow(session, {{"", "1"},
                                 {"Pick a number from 1 to 9 =",
                                  "\xC3\xA9\x7f"
                                  "7\r"}}))
        << c.name;
    // The product 7 x 3 = 21 shows that the answer was read as 7 alone, and the small letters that
    // the output was not turned into capitals.
    EXPECT_TRUE(session.waitForText(18, 1, "let's multiply that by 3: 7 x 3 = 21 "))
        << c.name << ": " << session.rowText(18);
    // The run ends in the middle of the trick, so the flags have to come back by way of the
    // signal.
    session.sendSignal(SIGTERM);
    expectEndedAndGivenBack(session, endedBy(SIGTERM), c.name);
  }
}

// As `yes | brainteasers`: the keys come from standard input, so the
// terminal's own signal keys still end the run.
TEST(Terminal, WithRedirectedInputTheTerminalsSignalKeysEndTheRun) {
  struct Case {
    const char* name;
    const char* key;
    int signal;
  };
  // The terminal itself turns these bytes into signals, so the run ends by the signal. When the
  // keyboard is the input, the menu takes Ctrl+C as a key and ignores it.
  const Case cases[] = {{"Ctrl+C", "\x03", SIGINT}, {"Ctrl+\\", "\x1c", SIGQUIT}};
  for (const Case& c : cases) {
    Options options;
    // The endless NUL bytes are keys the menu ignores, so it stays up for as long as the test
    // needs.
    options.standardInputFile = "/dev/zero";  // never ends
    Session session(options);
    ASSERT_TRUE(waitForScreen(session, menuTexts())) << c.name << ": " << describe(differences(session, menuTexts()));
    session.type(c.key);
    expectEndedAndGivenBack(session, endedBy(c.signal), c.name);
  }
}

std::string screenText(Session& session, int rows) {
  std::string text;
  for (int row = 1; row <= rows; ++row) text += session.rowText(row) + "\n";
  return text;
}

// The words on the screen, one blank between each.
std::string screenWords(Session& session, int rows) {
  std::string words;
  for (int row = 1; row <= rows; ++row) {
    // The added blank parts the last word of a row from the first of the next: rows ending in "80"
    // and starting with "columns" give "80 columns". A phrase is found wherever the notice wraps
    // between words.
    for (char c : session.rowText(row) + " ") {
      // A blank is kept only after a word, so runs of blanks shrink to one and leading blanks
      // vanish.
      if (c != ' ' || (!words.empty() && words.back() != ' ')) words += c;
    }
  }
  return words;
}

bool waitForNotice(Session& session, int rows) {
  return session.waitUntil([&] {
    const std::string text = screenWords(session, rows);
    return text.find("80 columns") != std::string::npos && text.find("12 rows") != std::string::npos &&
           text.find("BRAIN-TEASERS") == std::string::npos;
  });
}

TEST(Terminal, AsksForEightyByTwelveKeepsKeysTypedMeanwhileAndRedrawsWhenResized) {
  Session session;
  ASSERT_TRUE(waitForScreen(session, menuTexts())) << describe(differences(session, menuTexts()));
  session.resize(20, 60);
  EXPECT_TRUE(waitForNotice(session, 20)) << "no notice asking for 80 x 12 on a 60 x 20 terminal:\n"
                                          << screenText(session, 20);
  EXPECT_NE(screenWords(session, 20).find("Ctrl+C ends the program"), std::string::npos) << screenText(session, 20);
  // The quit key waits, unseen keys doing nothing, until the menu shows again.
  session.type("q");
  ASSERT_TRUE(session.waitForIdle());
  EXPECT_FALSE(session.waitForExit(200ms).has_value()) << "the run ended behind the notice";
  session.resize(24, 80);
  ASSERT_TRUE(session.waitForExit().has_value()) << "the waiting q never came";
  EXPECT_TRUE(differences(session, quitTexts()).empty()) << describe(differences(session, quitTexts()));
}

TEST(Terminal, CtrlCLeavesFromTheNotice) {
  Options options;
  options.rows = 10;
  options.columns = 40;
  Session session(options);
  ASSERT_TRUE(waitForNotice(session, 10)) << screenText(session, 10);
  // The "1" is an ordinary key that waits behind the notice. Ctrl+C must work although that key is
  // still ahead of it.
  session.type("1\x03");
  const std::optional<ExitStatus> status = session.waitForExit();
  ASSERT_TRUE(status.has_value()) << "still running";
  // The notice ends by the signal itself, unlike a prompt, where Ctrl+C gives exit code 130.
  EXPECT_EQ(status->signal, SIGINT);
  EXPECT_EQ(termiosDifferences(session.terminalSettings(), session.initialSettings()), "");
  EXPECT_TRUE(session.cursor().visible);
  EXPECT_TRUE(session.penIsDefault());
}

TEST(Terminal, SignalsBlockedByTheParentAreTheProgramsOwn) {
  Options options;
  options.rows = 25;
  options.columns = 40;
  options.blockedSignals = {SIGWINCH, SIGCONT};
  Session session(options);
  ASSERT_TRUE(waitForNotice(session, 25)) << screenText(session, 25);
  session.resize(25, 80);
  ASSERT_TRUE(waitForScreen(session, menuTexts())) << "the resize was never seen:\n" << screenText(session, 25);
  // SIGCONT after a stop draws the screen again over what others drew.
  session.sendSignal(SIGSTOP);
  session.sendSignal(SIGCONT);
  ASSERT_TRUE(session.waitForIdle());
  session.type("q");
  expectEndedAndGivenBack(session, exitCode(0), "started with SIGWINCH and SIGCONT blocked");
  EXPECT_TRUE(differences(session, quitTexts()).empty()) << describe(differences(session, quitTexts()));
}

// As `ulimit -n 4`: the terminal's descriptor can be had, the pipe that
// tells of resizes cannot; the run ends before it sends the terminal a byte.
TEST(Terminal, WithoutTheResizeChannelTheRunEndsAtTheStartSayingSo) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' runtime needs descriptors of its own (to read the
  // process's memory map when it checks a virtual call), so under four it
  // reports faults that are not there. The other builds run this case.
  GTEST_SKIP() << "needs descriptors that the sanitizers' runtime takes";
#endif
  Options options;
  options.openFileLimit = 4;
  Session session(options);
  const std::optional<ExitStatus> status = session.waitForExit();
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(statusText(*status), statusText(exitCode(1)));
  const std::string& output = session.output();
  EXPECT_EQ(output.find('\x1b'), std::string::npos) << "an escape byte in " << output;
  EXPECT_NE(output.find("brainteasers: no pipe could be opened to hear of the terminal's resizes"), std::string::npos)
      << output;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << "one line: " << output;
  EXPECT_EQ(termiosDifferences(session.terminalSettings(), session.initialSettings()), "");
}

TEST(Terminal, RefusesATerminalThatCannotPlaceTheCursorWithoutSendingItAnything) {
  struct Case {
    const char* name;
    // An entry NAME=value sets a variable, a bare NAME takes it out, as the case without TERM
    // shows.
    std::vector<std::string> environment;
    const char* message;
  };
  const Case cases[] = {
      {"TERM=dumb", {"TERM=dumb"}, "the terminal type \"dumb\" cannot place the cursor"},
      {"TERM=vt52", {"TERM=vt52"}, "the terminal type \"vt52\" cannot place the cursor"},
      {"no TERM", {"TERM"}, "TERM is not set"},
  };
  for (const Case& c : cases) {
    Options options;
    options.environment = c.environment;
    Session session(options);
    const std::optional<ExitStatus> status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << c.name << ": still running";
    EXPECT_TRUE(status->exited) << c.name;
    EXPECT_EQ(status->code, 1) << c.name;
    // The raw bytes are examined instead of the screen, since an escape sequence would leave no
    // trace in the cells.
    const std::string& output = session.output();
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << c.name << ": an escape byte in " << output;
    EXPECT_NE(output.find(c.message), std::string::npos) << c.name << ": " << output;
    // One line feed in the whole output means the message is a single line with nothing printed
    // after it.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << c.name << ": one line: " << output;
    EXPECT_EQ(termiosDifferences(session.terminalSettings(), session.initialSettings()), "") << c.name;
  }
}

TEST(Terminal, PlaysOnEightyByTwentyFour) {
  Options options;
  options.rows = 24;
  Session session(options);
  // On 24 rows the comparison leaves out row 25.
  ASSERT_TRUE(waitForScreen(session, menuTexts())) << describe(differences(session, menuTexts()));
  session.type("q");
  ASSERT_TRUE(session.waitForExit().has_value());
  EXPECT_TRUE(differences(session, quitTexts()).empty()) << describe(differences(session, quitTexts()));
  // The quit texts take rows 1 and 2, and the shell's prompt is to follow right below them.
  EXPECT_EQ(session.cursor().row, 3);
}

TEST(Terminal, GivesTheCellsOutsideTheScreenBackInDefaultColours) {
  Options options;
  options.rows = 40;
  options.columns = 120;
  Session session(options);
  ASSERT_TRUE(waitForScreen(session, menuTexts())) << describe(differences(session, menuTexts()));
  EXPECT_EQ(session.cell(40, 120).background, -1) << "the terminal's colours show while the program runs";
  session.type("q");
  ASSERT_TRUE(session.waitForExit().has_value());
  EXPECT_TRUE(differences(session, quitTexts()).empty()) << describe(differences(session, quitTexts()));
  int coloured = 0;
  std::string first;
  for (int row = 1; row <= 40; ++row) {
    for (int column = 1; column <= 120; ++column) {
      if (row <= 25 && column <= 80) continue;
      const CellView cell = session.cell(row, column);
      if (cell.background != -1 || cell.character != U' ') {
        if (coloured++ == 0) first = "row " + std::to_string(row) + " column " + std::to_string(column);
      }
    }
  }
  EXPECT_EQ(coloured, 0) << "cells outside 80 x 25 not blank in the default colours, first " << first;
  // The shell's prompt comes below the quit screen, in the terminal's colours.
  EXPECT_EQ(session.cursor().row, 3);
  EXPECT_EQ(session.cursor().column, 1);
  EXPECT_TRUE(session.penIsDefault());
}

TEST(Terminal, KeepsTheTerminalsColoursBeyondTheScreen) {
  for (const char* term : {"xterm-256color", "screen"}) {  // with bce and without
    Options options;
    options.rows = 30;
    options.columns = 100;
    options.environment = {std::string("TERM=") + term};
    Session session(options);
    ASSERT_TRUE(waitForScreen(session, menuTexts())) << term << describe(differences(session, menuTexts()));
    std::string wrong;
    for (int row = 1; row <= 30 && wrong.empty(); ++row) {
      for (int column = 1; column <= 100; ++column) {
        if (row <= 25 && column <= 80) continue;
        const CellView cell = session.cell(row, column);
        if (cell.background != -1 || cell.character != U' ') {
          wrong = "row " + std::to_string(row) + " column " + std::to_string(column) + " shows colour " +
                  std::to_string(cell.background);
          break;
        }
      }
    }
    // The border colour is the model's only.
    EXPECT_EQ(wrong, "") << term;
  }
}

// Without bce the screen's red is written as blanks, in the 80 x 25 only:
// a huge terminal's first frame costs what an 80 x 25 one does.
TEST(Terminal, AFirstFrameCostsTheSameOnAHugeTerminalWithoutBackgroundErase) {
  std::size_t bytes[2] = {};
  const int sizes[2][2] = {{25, 80}, {1000, 1000}};
  for (int i = 0; i < 2; ++i) {
    Options options;
    options.rows = sizes[i][0];
    options.columns = sizes[i][1];
    options.environment = {"TERM=screen"};
    Session session(options);
    ASSERT_TRUE(waitForScreen(session, menuTexts())) << describe(differences(session, menuTexts()));
    ASSERT_TRUE(session.waitForIdle());
    bytes[i] = session.output().size();
  }
  EXPECT_LE(bytes[1], bytes[0] + 16) << "80 x 25: " << bytes[0] << " bytes, 1000 x 1000: " << bytes[1];
}

TEST(Terminal, ColoursFollowWhatTheTerminalCanShow) {
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    int highestIndex;  // -1: given as RGB
    // The 256-colour table has a cube with the levels 00, 5F, 87, AF, D7 and FF. AA is 5 away from
    // AF and 35 from 87, so red takes level 3, which is index 16 + 36 x 3 = 124.
    std::uint32_t blackRgb, redRgb;
  };
  // The nearest of the 256 colours to VGA red #AA0000 is 124 (#AF0000);
  // black is in the table as it is.
  const Case cases[] = {
      {"truecolor", {"TERM=xterm-256color", "COLORTERM=truecolor"}, -1, 0x000000, 0xAA0000},
      {"24bit", {"TERM=xterm-256color", "COLORTERM=24bit"}, -1, 0x000000, 0xAA0000},
      {"256 colours", {"TERM=xterm-256color", "COLORTERM"}, 255, 0x000000, 0xAF0000},
      {"16 colours", {"TERM=xterm", "COLORTERM"}, 15, 0x000000, 0xAA0000},
  };
  for (const Case& c : cases) {
    Options options;
    options.environment = c.environment;
    Session session(options);
    // Waiting for the text alone leaves the colours to the checks below, which say which part is
    // wrong.
    ASSERT_TRUE(session.waitForText(14, 17, "(When you've had enough, press Q to quit.)")) << c.name;
    const auto expectColour = [&](const char* what, int index, std::uint32_t rgb, std::uint32_t expected) {
      if (c.highestIndex < 0) {
        EXPECT_EQ(index, -1) << c.name << ": " << what << " not given as RGB";
      } else {
        // The upper limit tells the palettes apart: index 124 is fine with 256 colours but fails
        // with 16.
        EXPECT_TRUE(index >= 0 && index <= c.highestIndex) << c.name << ": " << what << " given as index " << index;
      }
      EXPECT_EQ(rgb, expected) << c.name << ": " << what << " shows as " << std::hex << rgb;
    };
    // The first letter of "HEY, WHIZ-KID", a cell that shows both its colours. The blank is
    // checked for its background alone, as its foreground cannot be seen.
    const CellView text = session.cell(3, 18);
    const CellView blank = session.cell(1, 1);
    expectColour("text foreground", text.foregroundIndex, text.foregroundRgb, c.blackRgb);
    expectColour("text background", text.backgroundIndex, text.backgroundRgb, c.redRgb);
    expectColour("blank background", blank.backgroundIndex, blank.backgroundRgb, c.redRgb);
  }
}

}  // namespace
}  // namespace e2e
