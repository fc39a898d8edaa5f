/*
 * Turns clock readings into the forms the rest of the program waits and counts with.
 */
#include "console/clock.h"

#include <algorithm>
#include <cstdint>

namespace console {

Number secondsSinceMidnight(Clock& clock) {
  const TimeOfDay now = clock.timeOfDay();
  // Every intermediate value is a whole number below 2^24; only the division
  // by 100 rounds, to the nearest Number.
  const std::int32_t hundredths =
      ((now.hour * 60 + now.minute) * 60 + now.second) * 100 + now.hundredths;
  // At 23:59:59.99 the count is 8639999, and the quotient is 86399.9921875, the nearest single.
  return quotient(static_cast<std::uint32_t>(hundredths), 100);
}

int waitMilliseconds(std::chrono::nanoseconds duration) {
  // 1.2 ms becomes 2, and a negative duration 0; the clamp comes before the cast, so a huge count
  // cannot overflow int.
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(milliseconds, 0, 1'000'000));
}

void sleepInWaits(Clock& clock, std::chrono::nanoseconds duration,
                  const std::function<void(int timeoutMilliseconds)>& wait) {
  // The end is fixed once, so early wake-ups do not lengthen the sleep. A duration of 2,500 s
  // takes waits of 1,000, 1,000 and 500 s; zero or less never calls wait.
  const std::chrono::nanoseconds end = clock.monotonic() + duration;
  for (std::chrono::nanoseconds left = duration; left > std::chrono::nanoseconds::zero();
       left = end - clock.monotonic()) {
    wait(waitMilliseconds(left));
  }
}

}  // namespace console
