#pragma once
// The page's clocks: Date for the time of day, performance.now() for the
// monotonic time; a sleep hands the page its event loop back meanwhile.

#include "console/clock.h"

namespace platform::web {

class PageClock final : public console::Clock {
 public:
  console::TimeOfDay timeOfDay() override;
  std::chrono::nanoseconds monotonic() override;
  void sleepFor(std::chrono::nanoseconds duration) override;
};

}  // namespace platform::web
