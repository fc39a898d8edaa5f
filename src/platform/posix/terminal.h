#pragma once
// The controlling terminal as the console's display and key source, and the
// hand-over of its modes at the start and end of the run.

#include <memory>
#include <stdexcept>

#include "console/display.h"
#include "console/display_hand_over.h"
#include "console/key_source.h"

namespace platform::posix {

class Terminal : public console::Display,
                 public console::KeySource,
                 public console::DisplayHandOver {};

struct TerminalOptions {
  // Off: the screen in the terminal's own colours, every character and
  // position as with colours.
  bool colour = true;
};

// Something the run cannot do without that it could not have at the start:
// the run ends before it has sent the terminal anything. what() is one line
// naming what is missing.
class StartUpFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A terminal that cannot show the screen at all (it cannot place the
// cursor); what() also says what to do.
class UnusableTerminal : public StartUpFailure {
 public:
  using StartUpFailure::StartUpFailure;
};

// The controlling terminal; without one, a headless stand-in that keeps
// nothing, draws nothing and never has a key. Throws UnusableTerminal,
// having sent the terminal nothing, when TERM names a terminal that cannot
// place the cursor or TERM is not set, and StartUpFailure when the pipe
// that tells the program of resizes cannot be had. What the terminal can do comes from
// its terminfo entry; a TERM without an entry is taken to be
// xterm-compatible.
std::unique_ptr<Terminal> openTerminal(const TerminalOptions& options);

}  // namespace platform::posix
