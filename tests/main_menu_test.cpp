// The main menu: what it draws, the keys it takes, the tones it starts and
// the quit screen.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "console/run_error.h"
#include "fakes.h"
#include "fixtures/fixtures.h"

namespace {

// Thrown by a test trick to unwind straight out of the menu's run(), which would otherwise draw
// the menu again and read another key once the trick returned.
struct LeftTheTrick {};

class MainMenuTest : public ::testing::Test {
 protected:
  // Runs the menu until it ends the run, runs out of keys, or a trick that
  // the test stops in is started.
  void runMenu() {
    // Each call builds a new menu on the same rig, so the screen, the queued keys and the recorded
    // tones carry over between calls. The flags below are only ever set to true here, so a test
    // that calls this more than once has to reset them itself.
    app::MainMenu menu(rig.console, rig.keyboard, rig.tones, tricks(), "1-800-555-0142");
    try {
      menu.run();
    } catch (const console::ProgramEnd&) {
      ended = true;
    } catch (const LeftTheTrick&) {
    } catch (const std::logic_error&) {
      waitedForMoreKeys = true;
    }
  }
  std::array<app::MainMenu::Trick, 4> tricks() {
    std::array<app::MainMenu::Trick, 4> result;
    for (int number = 1; number <= 4; ++number) {
      // number is copied because the loop variable is gone by the time the menu calls the trick.
      result[static_cast<std::size_t>(number - 1)] = [this, number] {
        started.push_back(number);
        // Printed before the throw, so that the text marks the row where the cursor stood when the
        // trick began.
        rig.console.printText("trick output");
        if (stopInTrick) throw LeftTheTrick{};
      };
    }
    return result;
  }

  fakes::Rig rig;
  std::vector<int> started;
  bool stopInTrick = true;
  bool ended = false;
  bool waitedForMoreKeys = false;
};

TEST_F(MainMenuTest, DrawsEveryTextAtItsRowAndColumnBlackOnRed) {
  runMenu();
  ASSERT_TRUE(waitedForMoreKeys);
  for (int row = 1; row <= 25; ++row) {
    std::string expected;
    for (const fixtures::PlacedText& line : fixtures::menuTexts()) {
      if (line.row == row) {
        expected = std::string(static_cast<std::size_t>(line.column - 1), ' ');
        expected += line.text;
      }
    }
    EXPECT_EQ(rig.trimmedRow(row), expected) << "row " << row;
    for (int column = 1; column <= 80; ++column) {
      // 0x40 is background 4 in the high half and foreground 0 in the low half. ASSERT stops at
      // the first wrong cell instead of reporting up to 2000 of them.
      ASSERT_EQ(rig.screen().cell(row, column).attribute, 0x40) << row << "," << column;
    }
  }
  EXPECT_EQ(rig.console.cursorRow(), 17);
  EXPECT_EQ(rig.console.cursorColumn(), 1);
  EXPECT_EQ(rig.console.border(), 4);
  EXPECT_EQ(rig.display.shown.cell(3, 18).character, 'H') << "shown before the key wait";
}

TEST_F(MainMenuTest, EachChoiceStartsItsToneAndItsTrick) {
  struct Case {
    std::string key;
    int trick;
    std::uint16_t divisor;
  };
  const Case cases[] = {{"1", 1, 5965}, {"2", 2, 2982}, {"3", 3, 1988}, {"4", 4, 1491}};
  for (const Case& c : cases) {
    rig.speaker.tones.clear();
    started.clear();
    rig.keys.type(c.key);
    runMenu();
    EXPECT_EQ(started, std::vector<int>{c.trick}) << "key " << c.key;
    ASSERT_EQ(rig.speaker.tones.size(), 1u) << "key " << c.key;
    EXPECT_EQ(rig.speaker.tones[0], (fakes::Speaker::Tone{c.divisor, 297})) << "key " << c.key;
    EXPECT_TRUE(rig.tones.toneSounding()) << "the trick starts while the tone sounds";
    EXPECT_EQ(rig.trimmedRow(17), "trick output") << "the trick starts at row 17";
    // Without this the tone could still sound in the next round, and the toneSounding check there
    // would pass on the old one.
    rig.tones.stopTone();
  }
}

TEST_F(MainMenuTest, OtherKeysAreIgnoredOneByOneWithoutToneOrChange) {
  // 0 and 5 lie just outside the choices 1 to 4. Z ends the escape \x03; a letter from A to F
  // there would be read as part of it.
  rig.keys.type("x0596 \r\x1b\x03Z");
  rig.keys.press(console::KeyEvent::extended(59));  // F1
  rig.keys.press(console::KeyEvent::extended(72));  // Up
  rig.keys.press(console::KeyEvent::breakKey());
  rig.keys.type("2q");
  runMenu();
  EXPECT_EQ(started, std::vector<int>{2}) << "the first choice among the type-ahead decides";
  EXPECT_EQ(rig.speaker.tones.size(), 1u);
  EXPECT_EQ(rig.keys.keys.size(), 1u) << "q is left for whoever reads next";
}

TEST_F(MainMenuTest, ComingBackFromATrickDrawsTheMenuAnew) {
  stopInTrick = false;
  rig.keys.type("1");
  runMenu();
  EXPECT_EQ(started, std::vector<int>{1});
  EXPECT_TRUE(waitedForMoreKeys);
  EXPECT_EQ(rig.trimmedRow(17), "") << "the screen was cleared";
  EXPECT_EQ(rig.trimmedRow(3), "                 HEY, WHIZ-KID, HOW ABOUT SOME BRAIN-TEASERS?");
}

TEST_F(MainMenuTest, QuitKeysShowTheQuitScreenAndEndTheRun) {
  for (const char* key : {"q", "Q"}) {
    rig.keys.type(key);
    runMenu();
    EXPECT_TRUE(ended) << key;
    EXPECT_EQ(rig.trimmedRow(1), "Distributed by Brackenford.") << key;
    EXPECT_EQ(rig.trimmedRow(2), "Call 1-800-555-0142 for a free catalog.") << key;
    EXPECT_EQ(rig.trimmedRow(3), "") << key;
    EXPECT_EQ(rig.console.cursorRow(), 3) << key;
    EXPECT_EQ(rig.console.cursorColumn(), 1) << key;
    EXPECT_TRUE(rig.speaker.tones.empty()) << key;
    // runMenu never clears the flag, so without this the check for Q could pass on the result of
    // q.
    ended = false;
  }
}

TEST(MainMenuRedirectedTest, EndOfRedirectedInputAtTheMenuEndsTheRun) {
  fakes::Rig rig("x", /*inputRedirected=*/true);
  // x is no choice, so the menu reads on and meets the end of the input; no trick is started,
  // which is why they can be left empty.
  app::MainMenu menu(rig.console, rig.keyboard, rig.tones, {}, "n");
  EXPECT_THROW(menu.run(), console::ProgramEnd);
  EXPECT_EQ(rig.trimmedRow(3), "                 HEY, WHIZ-KID, HOW ABOUT SOME BRAIN-TEASERS?");
}

}  // namespace
