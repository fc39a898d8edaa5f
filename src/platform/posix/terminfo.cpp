// The terminfo entry read through libtinfo. setupterm keeps its result as
// the library's current terminal; it is read at once and freed again, so
// nothing of the library outlives the call.

#include "platform/posix/terminfo.h"

#include <algorithm>
#include <string>

#include "terminal/control_sequences.h"

// Last: term.h defines a macro for every capability name.
#include <curses.h>
#include <term.h>

namespace platform::posix {
namespace {

// The value of a string capability, null where the entry has none
// (tigetstr gives (char*)-1 for a name that is no string capability).
const char* stringOf(const char* name) {
  const char* value = tigetstr(name);
  return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

}  // namespace

terminal::TerminalCapabilities readTerminalCapabilities(std::string_view term) {
  terminal::TerminalCapabilities capabilities;
  if (term.empty()) {
    capabilities.addressable = false;
    return capabilities;
  }
  const std::string name(term);
  int status = 0;
  // No descriptor: the entry is only read, the size never asked.
  if (setupterm(name.c_str(), -1, &status) != OK) {
    // Status 1 with a failure: the entry exists and is a hard-copy terminal.
    // Otherwise there is no entry (0) or no terminfo database at all (-1).
    if (status == 1) {
      capabilities.described = true;
      capabilities.addressable = false;
    } else if (term.find("256color") != std::string_view::npos) {
      capabilities.colours = 256;
    }
    return capabilities;
  }
  capabilities.described = true;
  const char* cursorAddress = stringOf("cup");
  capabilities.addressable =
      cursorAddress != nullptr && tigetflag("hc") <= 0 &&
      std::string_view(cursorAddress).starts_with(terminal::controlSequenceIntroducer);
  capabilities.backgroundErase = tigetflag("bce") > 0;
  capabilities.colours = std::max(tigetnum("colors"), 0);
  capabilities.cursorShape = stringOf("Ss") != nullptr;
  del_curterm(cur_term);
  return capabilities;
}

}  // namespace platform::posix
