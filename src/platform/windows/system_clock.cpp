// The real clock. The time of day is the local wall clock as the system
// keeps it, cut to hundredths (never rounded up, so a reading never runs
// ahead of the wall clock); monotonic time is the steady clock, which
// wall-clock changes do not move.

#include "platform/windows/system_clock.h"

#include <windows.h>

#include <thread>

namespace platform::windows {

console::TimeOfDay SystemClock::timeOfDay() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return console::TimeOfDay{local.wHour, local.wMinute, local.wSecond, local.wMilliseconds / 10};
}

std::chrono::nanoseconds SystemClock::monotonic() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

void SystemClock::sleepFor(std::chrono::nanoseconds duration) {
  std::this_thread::sleep_for(duration);
}

}  // namespace platform::windows
