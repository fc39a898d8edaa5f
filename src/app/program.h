#pragma once
// The whole program on a given platform: the console services, the four
// brain-teasers and the menu, wired together and run inside the frame of
// the run. The terminal's entry point and the page's both use it, so the
// two differ only in their platform.

#include <string_view>

#include "console/clock.h"
#include "console/display.h"
#include "console/key_source.h"
#include "console/runtime.h"
#include "console/speaker.h"

namespace app {

struct Platform {
  console::Display& display;
  console::KeySource& keys;
  console::DisplayHandOver& handOver;
  console::Clock& clock;
  console::Speaker& speaker;
  console::ByteSource& standardInput;
  console::ByteSink& standardOutput;
  console::Redirection redirection;
  std::string_view moduleName;  // eight characters, blank-padded
  std::string_view catalogPhoneNumber;
};

// Runs the program from start-up to the end of the run; gives the exit code.
int runProgram(const Platform& platform);

}  // namespace app
