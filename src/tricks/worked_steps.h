#pragma once
// What every brain-teaser prints the same way: a line of texts and numbers,
// a worked step (such a line followed by the pause), and the closing
// question that offers another try.

#include <initializer_list>
#include <string_view>
#include <variant>

#include "console/console.h"
#include "console/number.h"
#include "console/source_location.h"
#include "tricks/stage.h"

namespace tricks {

// One item of a line: a text printed as it stands, or a Number in its
// printed form (sign position, digits, one blank). Each item is placed on
// the row by itself, so a number that does not fit starts the next row.
using LineItem = std::variant<std::string_view, console::Number>;

// The items in order, then a line end.
void printLine(console::Console& console, std::initializer_list<LineItem> items);
// The line, then the pause that lets the user follow the step.
void printStep(Stage& stage, std::initializer_list<LineItem> items);

// Asks the closing question (the prompt followed by "? "). Exactly "Y" or
// "y" means another try: an empty line is printed to set it off and the
// result is true. Any other answer, case and blanks as typed, is a no.
bool anotherTry(Stage& stage, std::string_view prompt,
                console::SourceLocation where = console::SourceLocation::current());

}  // namespace tricks
