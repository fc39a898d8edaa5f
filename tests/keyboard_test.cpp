// The keyboard: the texts pollKey gives, the keys it drops, type-ahead
// order, and redirected standard input.

#include <gtest/gtest.h>

#include "console/run_error.h"
#include "fakes.h"

namespace {

using console::KeyEvent;

// Drives the keyboard through a rig of fakes: keys are queued with press or type, and the tests
// check what each way of reading makes of them. pollKey answers with text and waitKey with the key
// event itself, while keyWaiting may hold a key back that the next read must give first. An
// extended key's text is a zero character followed by its code, which is why it is built from a
// list of characters: a C string would end at the zero. The redirected cases pass their input to
// the rig as a string instead.
std::string extendedText(std::uint8_t code) { return std::string{'\0', static_cast<char>(code)}; }

TEST(KeyboardTest, PollKeyGivesOneOrTwoCharacterTexts) {
  struct Case {
    const char* name;
    KeyEvent key;
    // A std::string, because an extended key's text begins with a zero character: F1 is the two
    // characters 0 and 59.
    std::string text;
  };
  const Case cases[] = {
      {"q", KeyEvent::character('q'), "q"},
      {"Enter", KeyEvent::character(13), "\r"},
      {"Ctrl+C", KeyEvent::character(3), "\x03"},
      {"F1", KeyEvent::extended(59), extendedText(59)},
      {"Alt+X", KeyEvent::extended(45), extendedText(45)},
      {"Ctrl+Right", KeyEvent::extended(116), extendedText(116)},
      {"F12", KeyEvent::extended(134), extendedText(134)},
      {"Up", KeyEvent::extended(72), extendedText(72)},
  };
  for (const Case& c : cases) {
    fakes::Rig rig;
    rig.keys.press(c.key);
    EXPECT_EQ(rig.keyboard.pollKey(), c.text) << c.name;
    // An empty text is pollKey's answer when it has no key to give, so this shows that the first
    // poll removed the key.
    EXPECT_EQ(rig.keyboard.pollKey(), "") << c.name << " is taken once";
  }
}

TEST(KeyboardTest, UnrecognisedKeysAreDroppedByThePollThatMeetsThem) {
  struct Case {
    const char* name;
    KeyEvent key;
  };
  // The character rows are codes the decoder can give for typed symbols, such as 224 for alpha, so
  // they do reach the keyboard and have to be dropped here.
  const Case cases[] = {
      {"Alt+Esc", KeyEvent::extended(1)},          {"keypad 5", KeyEvent::extended(76)},
      {"Ctrl+Up", KeyEvent::extended(141)},        {"Alt+Backspace", KeyEvent::extended(14)},
      {"character 253", KeyEvent::character(253)}, {"character 224", KeyEvent::character(224)},
      {"character 240", KeyEvent::character(240)},
  };
  for (const Case& c : cases) {
    fakes::Rig rig;
    rig.keys.press(c.key);
    rig.keys.type("1");
    // The poll that drops a key ends there and does not go on to the "1" behind it. An empty
    // answer therefore does not prove that the queue is empty.
    EXPECT_EQ(rig.keyboard.pollKey(), "") << c.name;
    EXPECT_EQ(rig.keyboard.pollKey(), "1") << c.name << ": the key after it";
  }
}

TEST(KeyboardTest, BreakAtThePollIsDiscardedAndThePollLooksAgain) {
  fakes::Rig rig;
  // Break differs from an unrecognised key: the same call passes over it and returns the x, with
  // no empty answer between.
  rig.keys.press(KeyEvent::breakKey());
  rig.keys.type("x");
  EXPECT_EQ(rig.keyboard.pollKey(), "x");
}

TEST(KeyboardTest, TypeAheadComesOutInOrder) {
  fakes::Rig rig;
  rig.keys.type("2x");
  EXPECT_EQ(rig.keyboard.pollKey(), "2");
  EXPECT_EQ(rig.keyboard.pollKey(), "x");
  EXPECT_EQ(rig.keyboard.pollKey(), "");
}

TEST(KeyboardTest, KeyWaitingLooksWithoutTaking) {
  fakes::Rig rig;
  EXPECT_FALSE(rig.keyboard.keyWaiting());
  rig.keys.type("a");
  EXPECT_TRUE(rig.keyboard.keyWaiting());
  EXPECT_TRUE(rig.keyboard.keyWaiting());
  EXPECT_EQ(rig.keyboard.waitKey(), KeyEvent::character('a'));
  // A look that discards an unrecognised key answers no, even with more queued.
  rig.keys.press(KeyEvent::extended(141));
  rig.keys.type("b");
  // This look uses up Ctrl+Up and stops, so b is found only by the next one.
  EXPECT_FALSE(rig.keyboard.keyWaiting());
  EXPECT_TRUE(rig.keyboard.keyWaiting());
}

// Text taken in a run comes in typing order with the keys around it: a key
// held by a look comes first, and a held key that is no text stops the run.
TEST(KeyboardTest, TextTakenInARunKeepsTheTypingOrder) {
  struct Case {
    const char* name;
    bool lookFirst;  // keyWaiting before the run is taken
    std::vector<KeyEvent> keys;
    std::string run;
    KeyEvent next;  // what waitKey gives after the run
  };
  const KeyEvent up = KeyEvent::extended(72);
  const KeyEvent x = KeyEvent::character('x');
  // In the second row the look holds a, the run adds x from the queue and Up ends it, giving "ax".
  // In the third the held key is Up itself, so the run is empty and x stays behind it.
  const Case cases[] = {
      {"text up to a key that is none",
       false,
       {x, x, KeyEvent::character(13)},
       "xx",
       KeyEvent::character(13)},
      {"a held character first", true, {KeyEvent::character('a'), x, up}, "ax", up},
      {"a held key that is no text", true, {up, x}, "", up},
      {"a symbol is no text", false, {KeyEvent::character(130), x}, "", KeyEvent::character(130)},
      {"no more than fits", false, {x, x, x, x, x}, "xxxx", x},
  };
  for (const Case& c : cases) {
    fakes::Rig rig;
    for (const KeyEvent& key : c.keys) rig.keys.press(key);
    if (c.lookFirst) {
      ASSERT_TRUE(rig.keyboard.keyWaiting()) << c.name;
    }
    // Four characters is the limit the last row tests: of five x keys, four fill the run and the
    // fifth is left for waitKey.
    char run[4];
    const std::size_t count = rig.keyboard.takeText(run);
    EXPECT_EQ(std::string(run, count), c.run) << c.name;
    // Shows that the run neither took nor lost the key that stopped it.
    EXPECT_EQ(rig.keyboard.waitKey(), c.next) << c.name;
  }
  fakes::Rig redirected("abc", /*inputRedirected=*/true);
  redirected.keys.type("xyz");
  char run[4];
  EXPECT_EQ(redirected.keyboard.takeText(run), 0u) << "redirected input comes byte by byte";
}

TEST(KeyboardTest, WaitKeyDropsUnrecognisedKeysAndShowsTheScreenBeforeSleeping) {
  fakes::Rig rig;
  rig.keys.press(KeyEvent::extended(141));
  rig.keys.press(KeyEvent::breakKey());
  // waitKey passes over Ctrl+Up but returns Break as a key, whereas pollKey discards it.
  EXPECT_EQ(rig.keyboard.waitKey(), KeyEvent::breakKey());
  EXPECT_EQ(rig.display.presents, 0) << "no wait, no update";
  // With nothing queued the fake throws instead of sleeping, so the test cannot hang. The count of
  // one below then shows that the screen was updated before the wait began.
  EXPECT_THROW(rig.keyboard.waitKey(), std::logic_error) << "waits when nothing is typed";
  EXPECT_EQ(rig.display.presents, 1);
}

TEST(KeyboardTest, RedirectedInputGivesOneByteAKeyAndEndsTheRunAtItsEnd) {
  fakes::Rig rig("q\x00", /*inputRedirected=*/true);
  rig.keys.type("z");  // the terminal's keys are not read
  EXPECT_EQ(rig.keyboard.pollKey(), "q");
  // Once q is read, keyWaiting still answers yes and the next poll throws ProgramEnd, so a program
  // that loops until a key is waiting does not loop for ever.
  EXPECT_TRUE(rig.keyboard.keyWaiting());
  EXPECT_THROW(rig.keyboard.pollKey(), console::ProgramEnd);
}

TEST(KeyboardTest, RedirectedInputGivesEndOfInputToWaitKey) {
  fakes::Rig rig("7", /*inputRedirected=*/true);
  EXPECT_EQ(rig.keyboard.waitKey(), KeyEvent::character('7'));
  // Unlike pollKey, waitKey reports the end of the input as an event and leaves it to the caller
  // to act on it.
  EXPECT_EQ(rig.keyboard.waitKey(), KeyEvent::endOfInput());
}

TEST(KeyboardTest, WaitAnyKeyPressDiscardsTypeAheadFirst) {
  fakes::Rig rig;
  rig.keys.type("abc");
  // The exception is the proof: it comes from waiting with an empty queue, so all three typed keys
  // were gone by then. Had one been accepted, the call would have returned.
  EXPECT_THROW(rig.keyboard.waitAnyKeyPress(), std::logic_error)
      << "keys typed before are not the answer";
  EXPECT_EQ(rig.keys.discards, 1);
}

}  // namespace
