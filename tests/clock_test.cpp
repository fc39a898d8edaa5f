// secondsSinceMidnight: the time of day in hundredths, divided by 100 in
// single precision.

#include <gtest/gtest.h>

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

}  // namespace
