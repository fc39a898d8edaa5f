#pragma once
// The standard descriptors made safe, first thing in the run.
//
// Descriptors 0 to 2 that are closed at the start get /dev/null, before
// anything else is opened: otherwise the next file the program opens (the
// terminal) would take one and be taken for a redirected standard input or
// output. And a write to a pipe that no one reads fails with EPIPE, like
// any failed write of the program's output, instead of ending the program
// by SIGPIPE with the terminal still taken.

namespace platform {

void prepareStandardDescriptors();

}  // namespace platform
