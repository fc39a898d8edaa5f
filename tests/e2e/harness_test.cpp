// The harness itself, proven against small shell programs: what it reads
// back must be what the terminal was told, or every end-to-end verdict is
// worthless.

#include "harness.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "temporary_file.h"

namespace e2e {
namespace {

// The full path is needed because the harness starts programs with execve, which does not search
// PATH. Session can't be copied or moved; returning the temporary directly builds it in the
// caller's variable.
Session shell(const std::string& script, Options options = {}) {
  return Session({"/bin/sh", "-c", script}, std::move(options));
}

// Runs the script to its end and returns its session.
std::unique_ptr<Session> finished(const std::string& script, Options options = {}) {
  // Held by pointer because a named Session could not be returned: its deleted copy constructor
  // leaves it without a move.
  auto session = std::make_unique<Session>(std::vector<std::string>{"/bin/sh", "-c", script}, std::move(options));
  const std::optional<ExitStatus> status = session->waitForExit();
  EXPECT_TRUE(status.has_value()) << script;
  return session;
}

TEST(Harness, ReadsColoursBackAsVgaIndexes) {
  struct Case {
    const char* sgr;
    int foreground, background;
    int foregroundIndex, backgroundIndex;
    std::uint32_t foregroundRgb, backgroundRgb;
    bool blink;
  };
  // The terminal's index and the VGA index order the colours differently: SGR 33 is index 3 for
  // the terminal but brown, 6, in VGA. Colours given as RGB have index -1, and those from the
  // 256-colour palette map to the nearest VGA entry, so 124 (0xAF0000) reads as 4. The last row
  // checks that reverse video swaps a default colour too.
  const Case cases[] = {
      {"", -1, -1, -1, -1, 0xAAAAAA, 0x000000, false},
      {"30;41", 0, 4, 0, 1, 0x000000, 0xAA0000, false},
      {"33;44", 6, 1, 3, 4, 0xAA5500, 0x0000AA, false},
      {"94;103", 9, 14, 12, 11, 0x5555FF, 0xFFFF55, false},
      {"38;2;170;85;0;48;2;85;85;85", 6, 8, -1, -1, 0xAA5500, 0x555555, false},
      {"38;5;124;48;5;16", 4, 0, 124, 16, 0xAF0000, 0x000000, false},
      {"38;5;240;48;5;248", 8, 7, 240, 248, 0x585858, 0xA8A8A8, false},
      {"5;37;44", 7, 1, 7, 4, 0xAAAAAA, 0x0000AA, true},
      {"7;31", -1, 4, -1, 1, 0x000000, 0xAA0000, false},
  };
  for (const Case& c : cases) {
    // The doubled backslash leaves the escape for the shell's printf to decode. An empty sgr gives
    // ESC[m, which resets everything.
    auto session = finished(std::string("printf '\\033[") + c.sgr + "mX'");
    const CellView cell = session->cell(1, 1);
    SCOPED_TRACE(std::string("SGR ") + c.sgr);
    EXPECT_EQ(cell.character, U'X');
    EXPECT_EQ(cell.foreground, c.foreground);
    EXPECT_EQ(cell.background, c.background);
    EXPECT_EQ(cell.foregroundIndex, c.foregroundIndex);
    EXPECT_EQ(cell.backgroundIndex, c.backgroundIndex);
    EXPECT_EQ(cell.foregroundRgb, c.foregroundRgb);
    EXPECT_EQ(cell.backgroundRgb, c.backgroundRgb);
    EXPECT_EQ(cell.blink, c.blink);
  }
}

TEST(Harness, TracksTheTerminalModes) {
  struct Case {
    const char* name;
    const char* printed;
    int bells;
    bool cursorVisible;
    CursorShape shape;
    bool keypad, cursorKeys, alternate, penDefault;
  };
  // The third case switches modes 1 and 1049 in one sequence, so both parameters must take effect.
  // The last one sets modes and relies on ESC c alone to clear them.
  const Case cases[] = {
      {"untouched", "", 0, true, CursorShape::block, false, false, false, true},
      {"all set", "\\a\\a\\033[?25l\\033[4 q\\033=\\033[?1h\\033[?1049h\\033[1;5;31m", 2, false,
       CursorShape::underline, true, true, true, false},
      {"set, then restored", "\\033[?25l\\033[6 q\\033=\\033[?1;1049h\\033[44m\\033[?25h\\033[2 q\\033>\\033[?1;1049l\\033[m",
       0, true, CursorShape::block, false, false, false, true},
      {"bar cursor, reset by RIS", "\\033[5 q\\033=\\033[?1h\\033c", 0, true, CursorShape::block, false, false, false,
       true},
  };
  for (const Case& c : cases) {
    auto session = finished(std::string("printf '") + c.printed + "'");
    SCOPED_TRACE(c.name);
    EXPECT_EQ(session->bells(), c.bells);
    EXPECT_EQ(session->cursor().visible, c.cursorVisible);
    EXPECT_EQ(session->cursor().shape, c.shape);
    EXPECT_EQ(session->keypadApplicationMode(), c.keypad);
    EXPECT_EQ(session->cursorKeysApplicationMode(), c.cursorKeys);
    EXPECT_EQ(session->alternateScreen(), c.alternate);
    EXPECT_EQ(session->penIsDefault(), c.penDefault);
  }
}

TEST(Harness, ReadsTextAndCursorBack) {
  // The octal bytes are the UTF-8 forms of é (two bytes) and → (three), landing in columns 5 and 6
  // with x in column 7. The cursor then moves to row 3, column 7.
  auto session = finished("printf '\\033[2;5H\\303\\251\\342\\206\\222x   \\033[3;7H'");
  EXPECT_EQ(session->rowText(2), "    é→x");
  // The program has ended and its output has been read, so a single look with 0 ms is enough.
  EXPECT_TRUE(session->waitForText(2, 5, "é→x", 0ms));
  EXPECT_TRUE(session->waitForText(2, 6, "→x", 0ms));
  EXPECT_FALSE(session->waitForText(2, 6, "x", 0ms));
  EXPECT_TRUE(session->waitForText(2, 7, "x  ", 0ms));
  // Columns 78 to 80 supply exactly three blanks. The four asked for next would need column 81, so
  // they must fail rather than match a shortened text.
  EXPECT_TRUE(session->waitForText(2, 78, "   ", 0ms));
  EXPECT_FALSE(session->waitForText(2, 78, "    ", 0ms));
  EXPECT_EQ(session->cursor().row, 3);
  EXPECT_EQ(session->cursor().column, 7);
  EXPECT_NE(session->output().find("\033[3;7H"), std::string::npos);
}

TEST(Harness, ReportsHowTheProgramEnded) {
  Session exiting = shell("read -r line; printf '[%s]' \"$line\"; exit 3");
  // The terminal's default settings turn the carriage return into the line feed that read waits
  // for. The echo shows a plain hello, so only the brackets prove that the script received the
  // line.
  exiting.type("hello\r");
  const std::optional<ExitStatus> exited = exiting.waitForExit();
  ASSERT_TRUE(exited.has_value());
  EXPECT_TRUE(exited->exited);
  EXPECT_EQ(exited->code, 3);
  EXPECT_NE(exiting.output().find("[hello]"), std::string::npos) << exiting.output();

  // With exec, sleep takes over the shell's process, so the signal reaches it directly and no
  // child is left behind.
  Session killed = shell("exec sleep 30");
  killed.sendSignal(SIGTERM);
  const std::optional<ExitStatus> signalled = killed.waitForExit();
  ASSERT_TRUE(signalled.has_value());
  EXPECT_FALSE(signalled->exited);
  EXPECT_EQ(signalled->signal, SIGTERM);

  // Covers the timeout: no status comes back while the program runs, and the session's destructor
  // then kills it.
  Session running = shell("exec sleep 30");
  EXPECT_FALSE(running.waitForExit(20ms).has_value());
}

TEST(Harness, TellsWhenTheProgramHasTakenItsKeys) {
  // head reads what is typed and sleeps waiting for the rest; sleep never
  // reads at all.
  Session reading = shell("stty raw -echo; printf ready; exec head -c 10");
  ASSERT_TRUE(reading.waitForText(1, 1, "ready"));
  reading.type("abc");
  EXPECT_TRUE(reading.waitForIdle());

  Session deaf = shell("stty raw -echo; printf ready; exec sleep 30");
  ASSERT_TRUE(deaf.waitForText(1, 1, "ready"));
  // This byte stays unread in the terminal, so the wait has to fail even though the program is
  // asleep.
  deaf.type("x");
  EXPECT_FALSE(deaf.waitForIdle(50ms));

  Session gone = shell("exit 0");
  EXPECT_FALSE(gone.waitForIdle());
}

TEST(Harness, RedirectsStandardStreamsAndKeepsTheTerminal) {
  const TemporaryFile input("abc");
  // The old contents are longer than the new ones on purpose: without truncation the file would
  // read "abct over".
  const TemporaryFile output("left over");
  Options options;
  options.standardInputFile = input.path();
  options.standardOutputFile = output.path();
  // Opening /dev/tty works only with a controlling terminal, so this also shows that redirecting
  // both streams leaves that terminal in place.
  auto session = finished("cat; printf tty > /dev/tty", options);
  EXPECT_EQ(output.contents(), "abc");
  EXPECT_EQ(session->rowText(1), "tty");
}

TEST(Harness, SetsTheEnvironment) {
  struct Case {
    std::vector<std::string> environment;
    const char* shown;
  };
  const Case cases[] = {
      {{}, "xterm-256color|truecolor|"},
      {{"COLORTERM", "EXTRA=1"}, "xterm-256color|unset|1"},
      {{"TERM=xterm", "COLORTERM=24bit"}, "xterm|24bit|"},
  };
  for (const Case& c : cases) {
    Options options;
    options.environment = c.environment;
    // ${COLORTERM-unset} prints "unset" only if the variable is absent, not if it is empty, which
    // tells removal from clearing.
    auto session = finished("printf '%s|%s|%s' \"$TERM\" \"${COLORTERM-unset}\" \"$EXTRA\"", options);
    EXPECT_EQ(session->rowText(1), c.shown);
  }
}

TEST(Harness, ResizesTheTerminal) {
  Session session = shell("stty size; read -r line; stty size");
  ASSERT_TRUE(session.waitForText(1, 1, "25 80"));
  // Resized before the key is sent, so the second stty runs only once the new size is in force.
  session.resize(20, 60);
  session.type("\r");
  ASSERT_TRUE(session.waitForExit().has_value());
  // Row 1 holds the first size and the echoed line end moves the cursor from row 2 to row 3, where
  // the second size appears.
  EXPECT_EQ(session.rowText(3), "20 60");
  EXPECT_NO_THROW(session.cell(20, 60));
  EXPECT_THROW(session.cell(21, 1), std::out_of_range);
  EXPECT_THROW(session.cell(1, 61), std::out_of_range);
}

TEST(Harness, ReadsTheTerminalSettingsBack) {
  auto session = finished("stty -echo -icanon");
  // The initial settings are a stored copy and must keep both flags, although the script has since
  // cleared them on the terminal itself.
  EXPECT_NE(session->initialSettings().c_lflag & ECHO, 0u);
  EXPECT_NE(session->initialSettings().c_lflag & ICANON, 0u);
  EXPECT_EQ(session->terminalSettings().c_lflag & (ECHO | ICANON), 0u);
}

}  // namespace
}  // namespace e2e
