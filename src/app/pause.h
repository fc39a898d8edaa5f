#pragma once
// The pause that paces the tricks: two seconds on the time of day.

#include "console/clock.h"
#include "console/console.h"

namespace app {

// Shows the screen, and keeps it shown through resizes and stops, until
// secondsSinceMidnight has advanced by two seconds, also across midnight.
// Reads no keys.
void pause(console::Console& console, console::Clock& clock);

}  // namespace app
