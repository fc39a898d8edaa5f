// The pause: two seconds on the time of day, also across midnight, with the
// clock read in whatever steps it advances; it shows the screen and leaves
// the keys alone.

#include "app/pause.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "fakes.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

// A clock whose time of day advances in steps (the PC's clock moves 18.2
// times a second), starting at a given time of day, possibly part-way into
// a hundredth. Monotonic time moves when the pause sleeps, and by a
// microsecond for every reading, as reading a clock takes time; a pause
// that has not ended after ten seconds is a fault, not a hang.
class SteppedClock final : public console::Clock {
 public:
  SteppedClock(console::TimeOfDay start, nanoseconds intoTheHundredth, nanoseconds step)
      : start_(std::chrono::hours(start.hour) + std::chrono::minutes(start.minute) +
               std::chrono::seconds(start.second) +
               std::chrono::milliseconds(start.hundredths * 10) + intoTheHundredth),
        step_(step) {}

  console::TimeOfDay timeOfDay() override {
    const nanoseconds wall = (start_ + monotonic_) / step_ * step_ % std::chrono::hours(24);
    monotonic_ += 1us;
    const auto centiseconds = wall / 10ms;
    return console::TimeOfDay{
        static_cast<int>(centiseconds / 360000), static_cast<int>(centiseconds / 6000 % 60),
        static_cast<int>(centiseconds / 100 % 60), static_cast<int>(centiseconds % 100)};
  }
  nanoseconds monotonic() override { return monotonic_; }
  void sleepFor(nanoseconds duration) override {
    ++sleeps;
    monotonic_ += std::max(duration, nanoseconds(0));
    if (monotonic_ > 10s) throw std::runtime_error("the pause never ends");
  }

  int sleeps = 0;

 private:
  nanoseconds start_;
  nanoseconds step_;
  nanoseconds monotonic_{0};
};

// Every cell's character and attribute.
std::string contents(const console::Screen& screen) {
  std::string text;
  for (int row = 1; row <= console::screenRows; ++row) {
    for (int column = 1; column <= console::screenColumns; ++column) {
      text.push_back(static_cast<char>(screen.cell(row, column).character));
      text.push_back(static_cast<char>(screen.cell(row, column).attribute));
    }
  }
  return text;
}

std::string describe(const console::TimeOfDay& t) {
  return std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second) +
         "." + std::to_string(t.hundredths);
}

TEST(Pause, LastsTwoSecondsOfReadingsAndOfRealTime) {
  struct Case {
    console::TimeOfDay start;
    nanoseconds intoTheHundredth;
    nanoseconds clockStep;
  };
  const nanoseconds pcTick = 54'925'494ns;  // 65,536 / 1,193,180 s
  const Case cases[] = {
      {{12, 0, 0, 0}, 0ns, 10ms},
      {{12, 0, 0, 0}, 9ms, 10ms},  // the start reading is 9 ms old
      // The test's reading and the pause's first fall in one hundredth, the
      // pause's second in the next.
      {{0, 0, 10, 0}, 9'998'500ns, 10ms},
      {{20, 0, 0, 7}, 3ms, 10ms},     // readings are multiples of 1/128 s here
      {{23, 59, 58, 50}, 0ns, 10ms},  // across midnight
      {{23, 59, 59, 0}, 0ns, 10ms},
      {{23, 59, 59, 99}, 5ms, 10ms},  // midnight comes at the next hundredth
      {{0, 0, 0, 0}, 0ns, 10ms},
      {{12, 0, 0, 0}, 0ns, pcTick},
      {{23, 59, 58, 90}, 0ns, pcTick},  // across midnight in the PC's steps
  };
  for (const Case& c : cases) {
    const std::string context = describe(c.start) + " + " +
                                std::to_string(c.intoTheHundredth.count()) + " ns, steps of " +
                                std::to_string(c.clockStep.count()) + " ns";
    fakes::Rig rig;
    SteppedClock clock(c.start, c.intoTheHundredth, c.clockStep);
    const double before = console::secondsSinceMidnight(clock);
    app::pause(rig.console, clock);
    double advanced = console::secondsSinceMidnight(clock) - before;
    if (advanced < 0) advanced += 86400;
    // Near midnight single precision holds readings to 1/128 s.
    EXPECT_GE(advanced, 2.0 - 1.0 / 128) << context << ": the readings advanced by two seconds";
    EXPECT_GE(clock.monotonic(), 2s) << context;
    EXPECT_LE(clock.monotonic(), 2s + c.clockStep + 10ms) << context;
    EXPECT_LE(clock.sleeps, 2 + c.clockStep / 10ms) << context << ": sleeps, does not poll";
  }
}

TEST(Pause, ShowsTheScreenPrintsNothingAndLeavesTheKeys) {
  fakes::Rig rig;
  rig.console.printText("let's add 1 to that: 21 + 1 = 22 ");
  rig.console.endLine();
  rig.keys.type("7\r");
  const std::string before = contents(rig.console.screen());
  const int cursorColumn = rig.console.cursorColumn();
  const int presents = rig.display.presents;

  app::pause(rig.console, rig.clock);

  EXPECT_EQ(rig.display.presents, presents + 1);
  EXPECT_TRUE(contents(rig.display.shown) == before) << "the screen as it stood is on show";
  EXPECT_TRUE(contents(rig.console.screen()) == before) << "nothing printed";
  EXPECT_EQ(rig.console.cursorRow(), 2);
  EXPECT_EQ(rig.console.cursorColumn(), cursorColumn) << "the cursor unmoved";
  EXPECT_EQ(rig.keys.keys.size(), 2u) << "keys typed ahead stay for the next reader";
  EXPECT_EQ(rig.keys.waits, 0);
  EXPECT_GE(rig.clock.monotonic(), 2s);
}

}  // namespace
