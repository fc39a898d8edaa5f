// The real binary's waits: a key queued behind a dropped one is taken at
// once, a resize that comes back to the size before still redraws (at the
// menu and in a pause), a hang-up without SIGHUP ends the run, and a bell
// typed ahead does not hold back the screen.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "harness.h"
#include "screens.h"

namespace e2e {
namespace {

const std::string ctrlUp = "\x1b[1;5A";
constexpr const char* firstQuestion = "Pick a number from 1 to 9 =";
constexpr const char* lastQuestion = "you wanna try another?";

// The terminal as the user had it, after the run.
void expectTerminalGivenBack(Session& session, const std::string& context) {
  const termios now = session.terminalSettings();
  const termios& before = session.initialSettings();
  EXPECT_EQ(now.c_iflag, before.c_iflag) << context;
  EXPECT_EQ(now.c_oflag, before.c_oflag) << context;
  EXPECT_EQ(now.c_lflag, before.c_lflag) << context;
  EXPECT_EQ(std::memcmp(now.c_cc, before.c_cc, sizeof now.c_cc), 0) << context;
  EXPECT_TRUE(session.cursor().visible) << context;
  EXPECT_EQ(session.cursor().shape, CursorShape::block) << context;
  EXPECT_TRUE(session.penIsDefault()) << context;
}

// Waits until the cursor stands, shown, at the end of a row that reads text.
bool waitForQuestion(Session& session, const std::string& text, std::chrono::milliseconds deadline = 5s) {
  return session.waitUntil(
      [&] {
        const CursorView cursor = session.cursor();
        return cursor.visible && session.rowText(cursor.row) == text;
      },
      deadline);
}

// Bytes of every kind but those that choose at the menu, and Esc (which
// could start a keypad digit): none of them does anything at the menu.
std::string randomIgnoredBytes(std::size_t count) {
  std::mt19937 random(12345);
  std::string bytes;
  bytes.reserve(count);
  while (bytes.size() < count) {
    const auto byte = static_cast<char>(random() & 0xFF);
    if (byte == '\x1b' || (byte >= '1' && byte <= '4') || byte == 'q' || byte == 'Q') continue;
    bytes.push_back(byte);
  }
  return bytes;
}

TEST(Waits, AKeyBehindADroppedKeyIsTakenAtOnce) {
  struct Case {
    const char* name;
    std::string typed;  // in one write, at the menu
  };
  const Case quitting[] = {
      {"Ctrl+Up, q", ctrlUp + "q"},
      {"keypad 5, q", "\x1b[Eq"},
      {"the character 253, q", "\xc2\xb2q"},
      {"Alt+Enter, q", "\x1b\rq"},
      {"1 MB of bytes the menu ignores, q", randomIgnoredBytes(1 << 20) + "q"},
  };
  for (const Case& c : quitting) {
    Session session;
    ASSERT_TRUE(waitForScreen(session, menuTexts())) << c.name;
    session.type(c.typed);
    const std::optional<ExitStatus> status = session.waitForExit(20s);
    ASSERT_TRUE(status.has_value()) << c.name << ": the q waits behind the dropped key";
    EXPECT_TRUE(status->exited && status->code == 0) << c.name;
    EXPECT_TRUE(differences(session, quitTexts()).empty())
        << c.name << ": " << describe(differences(session, quitTexts()));
    expectTerminalGivenBack(session, c.name);
  }

  {
    Session session;
    ASSERT_TRUE(waitForScreen(session, menuTexts()));
    session.type(ctrlUp + "1");
    EXPECT_TRUE(waitForQuestion(session, firstQuestion)) << "Ctrl+Up, 1: the trick never starts";
  }
}

TEST(Waits, AKeyBehindADroppedKeyAfterATrickIsTakenAtOnce) {
  Session session;
  ASSERT_TRUE(waitForScreen(session, menuTexts()));
  session.type("1");
  ASSERT_TRUE(waitForQuestion(session, firstQuestion));
  session.type("7\r");
  ASSERT_TRUE(waitForQuestion(session, lastQuestion, 20s));
  // Typed quickly: the answer, then the menu's keys before it is drawn.
  session.type("n\r" + ctrlUp + "q");
  const std::optional<ExitStatus> status = session.waitForExit(10s);
  ASSERT_TRUE(status.has_value()) << "the q waits behind Ctrl+Up";
  EXPECT_TRUE(status->exited && status->code == 0);
  EXPECT_TRUE(differences(session, quitTexts()).empty()) << describe(differences(session, quitTexts()));
  expectTerminalGivenBack(session, "after a trick");
}

struct Detour {
  const char* name;
  int rows;
  int columns;
};
constexpr Detour detours[] = {{"40 columns", 25, 40}, {"11 rows", 11, 80}};

TEST(Waits, AResizeBackToTheSizeBeforeRedrawsTheMenu) {
  for (const Detour& detour : detours) {
    Session session;
    ASSERT_TRUE(waitForScreen(session, menuTexts())) << detour.name;
    // Back to back: the program may see both before it looks.
    session.resize(detour.rows, detour.columns);
    session.resize(25, 80);
    EXPECT_TRUE(waitForScreen(session, menuTexts()))
        << detour.name << ": " << describe(differences(session, menuTexts()));
  }
}

TEST(Waits, APauseFollowsResizesWhileItWaits) {
  const std::string firstStep = "let's multiply that by 3: 7 x 3 = 21";
  std::vector<PlacedText> duringThePause(menuTexts().begin(), menuTexts().end());
  duringThePause.push_back({17, 1, "Pick a number from 1 to 9 = 7"});
  duringThePause.push_back({18, 1, firstStep});
  for (const Detour& detour : detours) {
    Session session;
    ASSERT_TRUE(waitForScreen(session, menuTexts())) << detour.name;
    session.type("1");
    ASSERT_TRUE(waitForQuestion(session, firstQuestion)) << detour.name;
    session.type("7\r");
    ASSERT_TRUE(session.waitForText(18, 1, firstStep)) << detour.name;
    // The first step's pause has begun: two seconds in which the notice
    // comes and goes and the screen is drawn again, the next step not yet
    // printed.
    session.resize(detour.rows, detour.columns);
    const bool notice = session.waitUntil([&] {
      for (int row = 1; row <= detour.rows; ++row) {
        if (session.rowText(row).find("Please") != std::string::npos) return true;
      }
      return false;
    });
    EXPECT_TRUE(notice) << detour.name << ": no notice during the pause";
    session.resize(25, 80);
    EXPECT_TRUE(waitForScreen(session, duringThePause))
        << detour.name << ": " << describe(differences(session, duringThePause));
  }
}

TEST(Waits, AHangUpWithoutSighupEndsTheRunAsSighupWould) {
  struct Case {
    const char* name;
    std::string typed;      // from the menu on
    const char* waitingAt;  // the question waited at, or none for the menu
  };
  const Case cases[] = {
      {"at the menu", "", nullptr},
      {"at a question", "1", firstQuestion},
  };
  for (const Case& c : cases) {
    Options options;
    // Not the controlling terminal: the kernel sends no SIGHUP, and only the
    // hang-up itself is seen.
    options.controllingTerminal = false;
    Session session(options);
    ASSERT_TRUE(waitForScreen(session, menuTexts())) << c.name;
    session.type(c.typed);
    if (c.waitingAt != nullptr) {
      ASSERT_TRUE(waitForQuestion(session, c.waitingAt)) << c.name;
    }
    session.hangUp();
    const std::optional<ExitStatus> status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << c.name << ": still waiting on a hung-up terminal";
    EXPECT_FALSE(status->exited) << c.name;
    EXPECT_EQ(status->signal, SIGHUP) << c.name;
  }
}

TEST(Waits, ABellTypedAheadWaitsForTheToneWithThePromptShown) {
  Session session;
  ASSERT_TRUE(waitForScreen(session, menuTexts()));
  // Up rings the bell in a line; the choice's tone sounds for half a second.
  session.type("1\x1b[A");
  EXPECT_TRUE(session.waitUntil([&] { return session.bells() == 0 && session.rowText(17) == firstQuestion; }))
      << "the prompt is held back until the bell";
  EXPECT_TRUE(session.waitUntil([&] { return session.bells() == 1; })) << "no bell";
}

}  // namespace
}  // namespace e2e
