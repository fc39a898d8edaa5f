#pragma once
// What a brain-teaser is written against: the console, line input and the
// pause that paces its steps.

#include <functional>

#include "console/console.h"
#include "console/line_input.h"

namespace tricks {

struct Stage {
  console::Console& console;
  console::LineInput& lineInput;
  std::function<void()> pause;
};

}  // namespace tricks
