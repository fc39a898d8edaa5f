// secondsSinceMidnight: the time of day in hundredths, divided by 100 in
// single precision. The platforms' system waits: timeouts that never end a
// wait early, and a sleep made of waits that lasts its whole duration.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "fakes.h"

namespace {

TEST(SecondsSinceMidnight, ReadsTheTimeOfDayAsASingle) {
  struct Case {
    console::TimeOfDay time;
    console::Number seconds;
  };
  const Case cases[] = {
      {{23, 59, 59, 99}, 86399.9921875f},  // the nearest single to 86399.99
      {{0, 0, 0, 0}, 0},
      {{12, 0, 0, 50}, 43200.5f},
      {{0, 0, 0, 1}, 0.01f},
      {{18, 12, 16, 1}, 65536.0078125f},  // above 65,536 s, multiples of 1/128
      {{1, 2, 3, 4}, 3723.04f},
  };
  for (const Case& c : cases) {
    fakes::Clock clock(c.time);
    EXPECT_EQ(console::secondsSinceMidnight(clock), c.seconds)
        << c.time.hour << ":" << c.time.minute << ":" << c.time.second << "." << c.time.hundredths;
  }
}

TEST(WaitMilliseconds, RoundsUpSoThatNoWaitEndsEarlyAndKeepsWithinASecondsThousand) {
  using std::chrono::nanoseconds;
  struct Case {
    nanoseconds duration;
    int milliseconds;
  };
  const Case cases[] = {
      {nanoseconds(0), 0},
      {nanoseconds(-5'000'000), 0},  // a deadline already past
      {nanoseconds(1), 1},
      {nanoseconds(1'000'000), 1},
      {nanoseconds(1'000'001), 2},
      {std::chrono::seconds(1'000), 1'000'000},
      {std::chrono::hours(24 * 365), 1'000'000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console::waitMilliseconds(c.duration), c.milliseconds) << c.duration.count() << " ns";
  }
}

TEST(SleepInWaits, WaitsAgainForWhatIsLeftUntilTheTimeIsUp) {
  fakes::Clock clock;
  std::vector<int> timeouts;
  // The first wait ends early, after 0.3 ms (an event); the others last
  // their whole timeout.
  console::sleepInWaits(clock, std::chrono::microseconds(2'500), [&](int timeoutMilliseconds) {
    timeouts.push_back(timeoutMilliseconds);
    clock.advance(timeouts.size() == 1 ? std::chrono::microseconds(300)
                                       : std::chrono::milliseconds(timeoutMilliseconds));
  });
  EXPECT_EQ(timeouts, (std::vector<int>{3, 3}));
  EXPECT_EQ(clock.monotonic(), std::chrono::microseconds(3'300));

  timeouts.clear();
  console::sleepInWaits(clock, std::chrono::nanoseconds(0),
                        [&](int timeoutMilliseconds) { timeouts.push_back(timeoutMilliseconds); });
  EXPECT_TRUE(timeouts.empty()) << "no wait for a sleep of no time";
}

}  // namespace
