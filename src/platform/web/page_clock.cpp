#include "platform/web/page_clock.h"

#include <algorithm>

#include "platform/web/page_bridge.h"

namespace platform::web {

console::TimeOfDay PageClock::timeOfDay() { return localTimeOfDay(); }

std::chrono::nanoseconds PageClock::monotonic() { return monotonicTime(); }

// Rounded up to whole milliseconds, the page's timer grain, so that a sleep
// never ends before the time asked for.
void PageClock::sleepFor(std::chrono::nanoseconds duration) {
  const auto milliseconds =
      std::chrono::ceil<std::chrono::milliseconds>(std::max(duration, std::chrono::nanoseconds(0)));
  sleepMilliseconds(static_cast<unsigned>(milliseconds.count()));
}

}  // namespace platform::web
