#pragma once
// The controlling terminal as the console's display and key source, and the
// hand-over of its modes at the start and end of the run.

#include <memory>

#include "console/display.h"
#include "console/key_source.h"
#include "console/runtime.h"

namespace platform {

class Terminal : public console::Display,
                 public console::KeySource,
                 public console::DisplayHandOver {};

struct TerminalOptions {
  bool colour = true;  // false: the terminal's own colours
};

// The controlling terminal; without one, a headless stand-in that keeps
// nothing, draws nothing and never has a key.
std::unique_ptr<Terminal> openTerminal(const TerminalOptions& options);

}  // namespace platform
