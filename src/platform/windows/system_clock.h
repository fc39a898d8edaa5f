#pragma once
// The real clock: the local wall clock for the time of day, the steady clock
// for monotonic time, and sleeping in the system.

#include "console/clock.h"

namespace platform::windows {

class SystemClock final : public console::Clock {
 public:
  console::TimeOfDay timeOfDay() override;
  std::chrono::nanoseconds monotonic() override;
  void sleepFor(std::chrono::nanoseconds duration) override;
};

}  // namespace platform::windows
