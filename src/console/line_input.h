#pragma once
// Line input: a prompt, an edited line, and its conversion into a Number or
// a text, asking again with "Redo from start" until the answer is good.

#include <source_location>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/number.h"

namespace console {

class LineInput {
 public:
  LineInput(Console& console, Keyboard& keyboard) : console_(console), keyboard_(keyboard) {}

  Number inputNumber(std::string_view prompt, bool questionMark,
                     std::source_location where = std::source_location::current());
  std::string inputText(std::string_view prompt, bool questionMark,
                        std::source_location where = std::source_location::current());

 private:
  Console& console_;
  Keyboard& keyboard_;
};

}  // namespace console
