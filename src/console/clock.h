#pragma once
// What the console needs of a clock: the local time of day, a monotonic
// time, and a way to sleep.

#include <chrono>
#include <cstdint>
#include <functional>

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

// A system wait's timeout for a duration: whole milliseconds, rounded up so
// that the wait never ends before it, and at most 1,000 s (a longer one is
// waited for again), so that it fits every system's type for it.
int waitMilliseconds(std::chrono::nanoseconds duration);

// Sleeps for `duration` on `clock` in system waits: `wait` waits at most the
// milliseconds it is given, and may end early for an event it handles; it is
// called again with what is left until the time is up.
void sleepInWaits(Clock& clock, std::chrono::nanoseconds duration,
                  const std::function<void(int timeoutMilliseconds)>& wait);

}  // namespace console
