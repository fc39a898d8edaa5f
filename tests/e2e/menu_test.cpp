// The main menu through the real binary in a pseudo-terminal: what it
// draws, the keys it takes and ignores, and where its keys come from.

#include <gtest/gtest.h>

#include "harness.h"
#include "screens.h"
#include "temporary_file.h"

namespace e2e {
namespace {

void expectQuitScreenAndCleanExit(Session& session, const std::string& context) {
  const std::optional<ExitStatus> status = session.waitForExit();
  ASSERT_TRUE(status.has_value()) << context << ": still running";
  EXPECT_TRUE(status->exited) << context << ": ended by signal " << status->signal;
  EXPECT_EQ(status->code, 0) << context;
  const std::vector<std::string> found = differences(session, quitTexts());
  EXPECT_TRUE(found.empty()) << context << ": " << describe(found);
}

TEST(MainMenu, DrawsEveryCellBlackOnRed) {
  Session session;
  EXPECT_TRUE(waitForScreen(session, menuTexts())) << describe(differences(session, menuTexts()));
  EXPECT_FALSE(session.cursor().visible);
  EXPECT_EQ(session.bells(), 0);
}

TEST(MainMenu, QuitKeyLeavesTheNoticeWithTheCursorBelowIt) {
  for (const char* key : {"q", "Q"}) {
    Session session;
    ASSERT_TRUE(waitForScreen(session, menuTexts())) << key << ": " << describe(differences(session, menuTexts()));
    session.type(key);
    expectQuitScreenAndCleanExit(session, std::string("key ") + key);
    const CursorView cursor = session.cursor();
    EXPECT_EQ(cursor.row, 3) << key;
    EXPECT_EQ(cursor.column, 1) << key;
    EXPECT_TRUE(cursor.visible) << key;
  }
}

TEST(MainMenu, IgnoresEveryOtherKey) {
  struct Case {
    const char* name;
    const char* bytes;
  };
  // Esc comes before a letter: typed within the decoder's wait the two make
  // Alt+letter, ignored as well; typed right before "q" they would swallow it.
  const Case cases[] = {
      {"a", "a"},       {"z", "z"},         {"W", "W"},          {"0", "0"},         {"5", "5"},
      {"6", "6"},       {"7", "7"},         {"8", "8"},          {"9", "9"},         {"Space", " "},
      {"Enter", "\r"},  {"Esc", "\x1b"},    {"x", "x"},          {"Ctrl+C", "\x03"}, {"F1", "\x1bOP"},
      {"Up", "\x1b[A"}, {"Down", "\x1b[B"}, {"Right", "\x1b[C"}, {"Left", "\x1b[D"},
  };
  Session session;
  ASSERT_TRUE(waitForScreen(session, menuTexts())) << describe(differences(session, menuTexts()));
  for (const Case& c : cases) {
    session.type(c.bytes);
    ASSERT_TRUE(session.waitForIdle()) << c.name << ": the program did not take the key or has ended";
    const std::vector<std::string> found = differences(session, menuTexts());
    EXPECT_TRUE(found.empty()) << c.name << ": " << describe(found);
    EXPECT_EQ(session.bells(), 0) << c.name;
  }
  session.type("q");
  expectQuitScreenAndCleanExit(session, "q after the ignored keys");
  EXPECT_EQ(session.bells(), 0);
}

TEST(MainMenu, TakesTypedAheadKeysOneAtATime) {
  // Typed before the menu is drawn (while the terminal may still be in its
  // line mode, so nothing that line mode would act on): each ignored key is
  // passed over on its own and the "q" among them decides.
  Session session;
  session.type("ab9 \x1bOP\x1b[Cxq");
  expectQuitScreenAndCleanExit(session, "typed ahead");
}

TEST(MainMenu, TakesKeysFromRedirectedStandardInput) {
  struct Case {
    const char* name;
    const char* input;
    bool outputRedirected;
    bool quits;  // else the menu stays on the screen
  };
  const Case cases[] = {
      {"a file holding q", "q", false, true},
      {"ignored bytes, then Q", "x9 \r\x1bQ", false, true},
      {"an empty file", "", false, false},
      {"q, output redirected too", "q", true, true},
      {"empty, output redirected too", "", true, false},
  };
  for (const Case& c : cases) {
    const TemporaryFile input(c.input);
    const TemporaryFile output("");
    Options options;
    options.standardInputFile = input.path();
    if (c.outputRedirected) options.standardOutputFile = output.path();
    Session session(options);
    const std::optional<ExitStatus> status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << c.name << ": still running";
    EXPECT_TRUE(status->exited) << c.name << ": ended by signal " << status->signal;
    EXPECT_EQ(status->code, 0) << c.name;
    const std::vector<std::string> found = differences(session, c.quits ? quitTexts() : menuTexts());
    EXPECT_TRUE(found.empty()) << c.name << ": " << describe(found);
    EXPECT_EQ(output.contents(), "") << c.name;
  }
}

}  // namespace
}  // namespace e2e
