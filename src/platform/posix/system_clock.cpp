// The real clock. The time of day is the local wall clock, cut to
// hundredths (never rounded up, so a reading never runs ahead of the wall
// clock); monotonic time is the steady clock, which wall-clock changes do
// not move; sleeping happens in the kernel.

#include "platform/posix/system_clock.h"

#include <ctime>
#include <thread>

namespace platform::posix {

console::TimeOfDay SystemClock::timeOfDay() {
  using namespace std::chrono;
  const system_clock::time_point now = system_clock::now();
  // Cut down to the whole second (floor, not toward zero), so that the
  // hundredths below always belong to the second that localtime_r reads.
  const auto second = floor<seconds>(now);
  const std::time_t wholeSeconds = system_clock::to_time_t(second);
  const auto subSecond = now - second;
  std::tm local{};
  localtime_r(&wholeSeconds, &local);
  return console::TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec,
                            static_cast<int>(duration_cast<milliseconds>(subSecond).count() / 10)};
}

std::chrono::nanoseconds SystemClock::monotonic() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

void SystemClock::sleepFor(std::chrono::nanoseconds duration) {
  std::this_thread::sleep_for(duration);
}

}  // namespace platform::posix
