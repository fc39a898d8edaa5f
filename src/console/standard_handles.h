#pragma once
// Whether standard input and standard output are redirected, as the run
// finds them at its start: a handle is the console only if it is a terminal.

namespace console {

struct StandardHandles {
  bool inputRedirected = false;
  bool outputRedirected = false;
};

}  // namespace console
