#include "console/clock.h"

#include <cstdint>

namespace console {

Number secondsSinceMidnight(Clock& clock) {
  const TimeOfDay now = clock.timeOfDay();
  // Every intermediate value is a whole number below 2^24; only the division
  // by 100 rounds, to the nearest Number.
  const std::int32_t hundredths =
      ((now.hour * 60 + now.minute) * 60 + now.second) * 100 + now.hundredths;
  return quotient(static_cast<std::uint32_t>(hundredths), 100);
}

}  // namespace console
