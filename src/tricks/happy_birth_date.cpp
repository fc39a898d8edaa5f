#include "tricks/happy_birth_date.h"

#include <array>
#include <string>
#include <string_view>

#include "console/format_number.h"
#include "console/line_input.h"
#include "console/number.h"
#include "console/parse_number.h"
#include "tricks/text_cuts.h"
#include "tricks/worked_steps.h"

namespace tricks {
namespace {

// The names for the month values 1 to 12.
constexpr std::array<std::string_view, 12> monthNames{
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

}  // namespace

using console::Number;

void HappyBirthDate::run() {
  console::Console& console = stage_.console;
  do {
    const Number m =
        stage_.lineInput.inputNumber("give me the NUMBER of the month you were BORN in = ", false);

    // Twice the month, plus 5, times 50: a hundred times the month plus 250.
    const Number b = console::multiply(m, Number{2});
    printStep(stage_, {"let's multiply that by 2:", m, "x 2 =", b});
    const Number c = console::add(b, Number{5});
    printStep(stage_, {"let's add 5 to that:", b, "+ 5 =", c});
    const Number d = console::multiply(c, Number{50});
    printStep(stage_, {"now let's multiply that by 50:", c, "x 50 =", d});

    const Number y = stage_.lineInput.inputNumber("how old are you? = ", false);
    console.endLine();

    // The age goes into the last two digits; taking the 250 away leaves a
    // hundred times the month plus the age.
    const Number e = console::add(d, y);
    printStep(stage_, {"let's add that to what we've got so far:", d, "+", y, "=", e});
    const Number f = console::add(e, Number{-250});
    printStep(stage_, {"now let's subtract 250:", e, "- 250 =", f});

    // The month is read from the front of the total's text: with one digit
    // it comes with the sign position, with two or more it is the two
    // digits after it. The age is the last two characters.
    const std::string t = console::numberToText(f);
    const std::string monthText = takeCharacters(t, m < Number{10} ? 1u : 2u, 2);
    const std::string ageText = lastCharacters(t, 2);
    const Number monthValue = console::toNumber(console::parseNumber(monthText));

    // Only an exact month value names a month; otherwise the name of the
    // latest month found in this run stays.
    for (std::size_t index = 0; index < monthNames.size(); ++index) {
      if (monthValue == static_cast<Number>(index + 1)) monthName_ = monthNames[index];
    }

    console.endLine();
    printLine(console, {"You were born in the month of ", monthName_});
    printStep(stage_, {"     ... (look at the first one or two digits) ..."});
    printLine(console, {"and you are ", ageText, " years old!"});
    printLine(console, {"     ... (look at the last two digits) ..."});
    console.endLine();
  } while (anotherTry(stage_, "you wanna try me again"));
}

}  // namespace tricks
