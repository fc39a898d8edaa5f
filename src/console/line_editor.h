#pragma once
// The line editor: one line of up to 255 characters typed and edited at the
// cursor, shown on the console from its origin onward.

#include <string>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/source_location.h"

namespace console {

class LineEditor {
 public:
  static constexpr std::size_t maximumLength = 255;

  LineEditor(Console& console, Keyboard& keyboard) : console_(console), keyboard_(keyboard) {}

  // The finished line; the cursor stands where Enter left it. Break ends the
  // run through reportBreak, the end of redirected input with "Input past
  // end of file".
  std::string editLine(SourceLocation where = SourceLocation::current());

 private:
  Console& console_;
  Keyboard& keyboard_;
};

}  // namespace console
