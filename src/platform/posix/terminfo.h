#pragma once
// What the terminal named by TERM declares it can do, as its terminfo entry
// says; a name without an entry is taken to be an xterm-compatible terminal.

#include <string_view>

#include "terminal/terminal_capabilities.h"

namespace platform::posix {

terminal::TerminalCapabilities readTerminalCapabilities(std::string_view term);

}  // namespace platform::posix
