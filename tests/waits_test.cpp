// The program's waits: each shows the screen as it stands before it
// sleeps, the bell included, and a keyboard that has gone ends the run.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "app/pause.h"
#include "console/run_error.h"
#include "fakes.h"

namespace {

using console::KeyEvent;

// Each case gets a fresh rig, so keys, tones and counts never carry over. The order matters:
// prepare, print, hook, run. Printing comes after prepare, so the prompt is the latest change to
// the screen when the wait begins.
TEST(Waits, EveryWaitShowsTheScreenAsItStandsFirst) {
  struct Case {
    const char* wait;
    bool inputRedirected;
    std::function<void(fakes::Rig&)> prepare;  // before the text is printed
    std::function<void(fakes::Rig&)> run;
  };
  const Case cases[] = {
      {"the menu's idle", false, [](fakes::Rig& rig) { rig.keys.typeLater("1"); },
       [](fakes::Rig& rig) { rig.keyboard.idle(); }},
      {"waitKey with nothing queued", false, [](fakes::Rig& rig) { rig.keys.typeLater("1"); },
       [](fakes::Rig& rig) { rig.keyboard.waitKey(); }},
      {"waitKey behind a dropped key", false,
       [](fakes::Rig& rig) {
         // This key is already queued but is not one waitKey returns, so the call must go on to
         // wait for the 1. Showing the screen only when the queue is empty on entry would miss
         // this path.
         rig.keys.press(KeyEvent::extended(141));
         rig.keys.typeLater("1");
       },
       [](fakes::Rig& rig) { rig.keyboard.waitKey(); }},
      {"waitAnyKeyPress", false, [](fakes::Rig& rig) { rig.keys.typedWhenWaiting = "x"; },
       [](fakes::Rig& rig) { rig.keyboard.waitAnyKeyPress(); }},
      {"pollKey of redirected input", true, [](fakes::Rig&) {},
       [](fakes::Rig& rig) { rig.keyboard.pollKey(); }},
      {"waitKey of redirected input", true, [](fakes::Rig&) {},
       [](fakes::Rig& rig) { rig.keyboard.waitKey(); }},
      {"the bell while a tone sounds", false, [](fakes::Rig& rig) { rig.tones.playTone(200, 9); },
       [](fakes::Rig& rig) { rig.console.bell(); }},
      {"the pause", false, [](fakes::Rig&) {},
       [](fakes::Rig& rig) { app::pause(rig.console, rig.clock); }},
  };
  for (const Case& c : cases) {
    fakes::Rig rig("7", c.inputRedirected);
    c.prepare(rig);
    rig.console.printText("what is your AGE in years? = ");
    int waits = 0;
    int shown = 0;
    // Runs at the moment of sleeping, not after the call returns, so a screen shown too late still
    // counts as a miss. With two waits and one late show, waits is 2 and shown is 1.
    const auto look = [&] {
      ++waits;
      if (rig.display.shown == rig.console.screen()) ++shown;
    };
    // One callback serves all four fakes, since the cases sleep in different places.
    rig.keys.whenWaiting = look;
    rig.standardInput.whenWaiting = look;
    rig.clock.whenWaiting = look;
    rig.display.whenWaiting = look;

    c.run(rig);

    // Without this check a case that never slept would pass, as 0 equals 0.
    EXPECT_GT(waits, 0) << c.wait << ": never waits";
    EXPECT_EQ(shown, waits) << c.wait << ": waits with the screen not on show";
  }
}

TEST(Waits, TheBellCarriesTheScreenNotYetShown) {
  fakes::Rig rig;
  rig.console.printText("Redo from start");
  rig.console.bell();
  EXPECT_EQ(rig.display.bells, 1);
  // With no tone playing, bell() must update the display by itself, without a separate present.
  EXPECT_EQ(rig.display.presents, 0) << "no tone to wait for: one update, the bell's";
  EXPECT_TRUE(rig.display.shown == rig.console.screen());
}

TEST(Waits, AKeyboardThatHasGoneEndsTheRun) {
  fakes::Rig rig;
  rig.keys.press(KeyEvent::endOfInput());
  EXPECT_THROW(rig.keyboard.pollKey(), console::ProgramEnd) << "at the menu";
  rig.keys.press(KeyEvent::endOfInput());
  // Unlike pollKey, waitKey returns the event instead of throwing, so its caller must handle it.
  EXPECT_EQ(rig.keyboard.waitKey(), KeyEvent::endOfInput()) << "in a line, for the line editor";
}

}  // namespace
