#pragma once
// THREEE IN A ROW: a three-digit number minus its reversal is 198.

#include "tricks/stage.h"

namespace tricks {

class ThreeInARow {
 public:
  explicit ThreeInARow(Stage& stage) : stage_(stage) {}
  // Runs tries until the user declines another.
  void run();

 private:
  Stage& stage_;
};

}  // namespace tricks
