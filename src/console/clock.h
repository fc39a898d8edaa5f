#pragma once
// What the console needs of a clock: the local time of day, a monotonic
// time, and a way to sleep.

#include <chrono>
#include <cstdint>

#include "console/number.h"

namespace console {

struct TimeOfDay {
  int hour = 0;        // 0 to 23
  int minute = 0;      // 0 to 59
  int second = 0;      // 0 to 59
  int hundredths = 0;  // 0 to 99
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay timeOfDay() = 0;
  // Time since an arbitrary start, never going back.
  virtual std::chrono::nanoseconds monotonic() = 0;
  virtual void sleepFor(std::chrono::nanoseconds duration) = 0;
};

// The time of day as seconds since midnight, in single precision.
Number secondsSinceMidnight(Clock& clock);

}  // namespace console
