#pragma once
// HAPPY BIRTH-DATE: month of birth and age read back from one total.

#include <string>

#include "tricks/stage.h"

namespace tricks {

class HappyBirthDate {
 public:
  explicit HappyBirthDate(Stage& stage) : stage_(stage) {}
  // Runs tries until the user declines another.
  void run();

 private:
  Stage& stage_;
  // Lasts the whole run: set only when a try finds a month, never cleared.
  std::string monthName_;
};

}  // namespace tricks
