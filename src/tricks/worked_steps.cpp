#include "tricks/worked_steps.h"

#include <string>

#include "console/format_number.h"
#include "console/line_input.h"

namespace tricks {

void printLine(console::Console& console, std::initializer_list<LineItem> items) {
  for (const LineItem& item : items) {
    if (const auto* text = std::get_if<std::string_view>(&item)) {
      console.printText(*text);
    } else {
      console::printNumber(console, std::get<console::Number>(item));
    }
  }
  console.endLine();
}

void printStep(Stage& stage, std::initializer_list<LineItem> items) {
  printLine(stage.console, items);
  stage.pause();
}

bool anotherTry(Stage& stage, std::string_view prompt, console::SourceLocation where) {
  // The question's call site is the trick's, so that a failure inside it is
  // reported where the trick asked.
  const std::string answer = stage.lineInput.inputText(prompt, true, where);
  if (answer != "Y" && answer != "y") return false;
  stage.console.endLine();
  return true;
}

}  // namespace tricks
