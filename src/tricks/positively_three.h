#pragma once
// POSITIVELY THREE: any number from 1 to 9 comes back as the digits before a final 3.

#include "tricks/stage.h"

namespace tricks {

class PositivelyThree {
 public:
  explicit PositivelyThree(Stage& stage) : stage_(stage) {}
  // Runs tries until the user declines another.
  void run();

 private:
  Stage& stage_;
};

}  // namespace tricks
