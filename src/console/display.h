#pragma once
// What the console needs of a display: show the model, ring the bell, and
// keep what it shows current while the program sleeps.

#include <chrono>

#include "console/clock.h"
#include "console/screen.h"

namespace console {

class Display {
 public:
  virtual ~Display() = default;
  // Make the display show the model. Called whenever the program is about to
  // wait (for a key, a pause, the end of the run), so a burst of output costs
  // one update; showing a model that is already on show costs nothing. The
  // model's damage holds every row changed since the previous present (the
  // console clears it after each): the rows a display must look at.
  virtual void present(const Screen& screen) = 0;
  // Rings the bell with the model on show: a change not yet shown goes out
  // together with the bell, as one update. A display may hold the bell until
  // the next present (the program's next wait) and send it with that update,
  // so that the bells of a burst cost one write.
  virtual void ringBell(const Screen& screen) = 0;
  // Lets `duration` pass on `clock`'s monotonic time, keeping the display
  // current meanwhile: a terminal that changes size or comes back from a
  // stop is drawn again at once, and the sleep goes on.
  virtual void sleepFor(Clock& clock, std::chrono::nanoseconds duration) = 0;
};

}  // namespace console
