#pragma once
// What the console needs of a display: show the model, ring the bell.

#include "console/screen.h"

namespace console {

class Display {
 public:
  virtual ~Display() = default;
  // Make the display show the model. Called whenever the program is about to
  // wait (for a key, a pause, the end of the run), so a burst of output costs
  // one update.
  virtual void present(const Screen& screen) = 0;
  virtual void ringBell() = 0;
};

}  // namespace console
