#pragma once
// AGES & AGES: age and pocket change read back from one total.

#include "tricks/stage.h"

namespace tricks {

class AgesAndAges {
 public:
  explicit AgesAndAges(Stage& stage) : stage_(stage) {}
  // Runs tries until the user declines another.
  void run();

 private:
  Stage& stage_;
};

}  // namespace tricks
