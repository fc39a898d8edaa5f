#include "console/clock.h"

namespace console {

Number secondsSinceMidnight(Clock& clock) {
  const TimeOfDay now = clock.timeOfDay();
  // Every intermediate value is an integer below 2^24, exact in single
  // precision; only the division by 100 rounds.
  const std::int32_t hundredths =
      ((now.hour * 60 + now.minute) * 60 + now.second) * 100 + now.hundredths;
  return static_cast<Number>(hundredths) / 100.0f;
}

}  // namespace console
