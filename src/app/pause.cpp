// The pause that paces the tricks: two seconds on the time of day.
//
// When the pause ends is decided by the readings of secondsSinceMidnight
// alone: from the start reading s, the limit s + 2 in single precision;
// a reading r >= s ends it once r >= limit, and a reading r < s means
// midnight has passed (the reading starts again from 0), so the elapsed
// time is (r + 86400) - s, both steps in single precision, and the pause
// ends once that reaches 2. Near midnight r + 86400 lies where singles are
// 1/128 apart, as s does, so the subtraction is exact and the elapsed time
// is good to 1/128 s, the grain the readings have there anyway.
//
// Between readings the pause sleeps: first until two seconds have passed on
// the monotonic clock since the start reading (at which point the readings
// normally say so too), then in short steps until they do. The readings are
// cut to hundredths, so the start reading can be up to 0.01 s old when it
// is taken; were the first sleep only as long as the readings promised, the
// pause would end up to 0.01 s early. The short steps keep the end close to
// the first reading that reaches the limit on a clock that moves in coarse
// steps.

#include "app/pause.h"

#include <algorithm>
#include <chrono>

#include "console/number.h"

namespace app {
namespace {

constexpr console::Number pauseSeconds = 2;
// The reading at which secondsSinceMidnight starts again from 0.
constexpr console::Number dayLengthSeconds = 86400;
// The longest sleep once the readings are all that is left to wait for.
constexpr std::chrono::milliseconds readingStep{10};

std::chrono::nanoseconds toDuration(console::Number seconds) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::duration<double>(static_cast<double>(seconds)));
}

}  // namespace

void pause(console::Console& console, console::Clock& clock) {
  const console::Number start = console::secondsSinceMidnight(clock);
  const std::chrono::nanoseconds earliestEnd = clock.monotonic() + toDuration(pauseSeconds);
  const console::Number limit = console::add(start, pauseSeconds);
  for (;;) {
    const console::Number reading = console::secondsSinceMidnight(clock);
    console::Number secondsLeft = 0;
    if (reading >= start) {
      if (reading >= limit) return;
      secondsLeft = console::subtract(limit, reading);
    } else {
      const console::Number elapsed =
          console::subtract(console::add(reading, dayLengthSeconds), start);
      if (elapsed >= pauseSeconds) return;
      secondsLeft = console::subtract(pauseSeconds, elapsed);
    }
    const std::chrono::nanoseconds untilReadingsEnd =
        std::min<std::chrono::nanoseconds>(toDuration(secondsLeft), readingStep);
    // The console shows the screen first, and keeps it shown through
    // resizes and stops; the readings alone decide when it is over.
    console.sleepFor(clock, std::max(untilReadingsEnd, earliestEnd - clock.monotonic()));
  }
}

}  // namespace app
