#pragma once
// The terminal as the run takes it over and gives it back.

#include "console/screen.h"

namespace console {

class DisplayHandOver {
 public:
  virtual ~DisplayHandOver() = default;
  virtual void takeDisplay() = 0;
  // Shows the final screen and restores every terminal mode the run changed.
  virtual void handDisplayBack(const Screen& finalScreen) = 0;
};

}  // namespace console
