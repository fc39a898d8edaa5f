#pragma once
// Line input: a prompt, an edited line, and its conversion into a Number or
// a text, asking again with "Redo from start" until the answer is good.

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/number.h"
#include "console/source_location.h"

namespace console {

class LineInput {
 public:
  LineInput(Console& console, Keyboard& keyboard) : console_(console), keyboard_(keyboard) {}

  Number inputNumber(std::string_view prompt, bool questionMark,
                     SourceLocation where = SourceLocation::current());
  std::string inputText(std::string_view prompt, bool questionMark,
                        SourceLocation where = SourceLocation::current());

 private:
  Console& console_;
  Keyboard& keyboard_;
};

}  // namespace console
