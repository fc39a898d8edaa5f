#pragma once
// The console window as the console's display and key source, and the
// hand-over of its settings at the start and end of the run.

#include <memory>

#include "console/display.h"
#include "console/display_hand_over.h"
#include "console/key_source.h"

namespace platform::windows {

class ConsoleWindow : public console::Display,
                      public console::KeySource,
                      public console::DisplayHandOver {};

struct ConsoleOptions {
  // Off: every cell in the console's own colours, the palette left alone.
  bool colour = true;
  // Whether the keys come from the console (standard input not redirected).
  bool keysFromConsole = true;
};

// The process's console, whatever the standard handles are; without one,
// a headless stand-in that keeps nothing, draws nothing and never has a
// key.
std::unique_ptr<ConsoleWindow> openConsoleWindow(const ConsoleOptions& options);

}  // namespace platform::windows
