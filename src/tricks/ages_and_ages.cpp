#include "tricks/ages_and_ages.h"

#include <string>

#include "console/format_number.h"
#include "console/line_input.h"
#include "console/number.h"
#include "tricks/text_cuts.h"
#include "tricks/worked_steps.h"

namespace tricks {

using console::Number;

void AgesAndAges::run() {
  console::Console& console = stage_.console;
  do {
    const Number a = stage_.lineInput.inputNumber("what is your AGE in years? = ", false);

    // Twice the age, plus 5, times 50, less 365: a hundred times the age
    // less 115, which the last step puts back.
    const Number b = console::multiply(a, Number{2});
    printStep(stage_, {"let's multiply that by 2:", a, "x 2 =", b});
    const Number c = console::add(b, Number{5});
    printStep(stage_, {"let's add 5 to that:", b, "+ 5 =", c});
    const Number d = console::multiply(c, Number{50});
    printStep(stage_, {"now let's multiply that by 50:", c, "x 50 =", d});
    const Number e = console::add(d, Number{-365});
    printStep(stage_, {"and then subtract 365:", d, "- 365 =", e});

    const Number k = stage_.lineInput.inputNumber(
        "got any small change (under $1.00)?...how many cents? = ", false);
    console.endLine();

    // The cents go into the last two digits.
    const Number f = console::add(e, k);
    printStep(stage_, {"let's add that to what we've got so far:", e, "+", k, "=", f});
    const Number g = console::add(f, Number{115});
    printStep(stage_, {"just for fun, let's add another 115:", f, "+ 115 =", g});

    // The age is read from the front of the total's text: with one digit it
    // comes with the sign position, with two or more it is the two digits
    // after it. The cents are the last two characters. Whatever the text
    // holds is shown, exponent included.
    const std::string t = console::numberToText(g);
    const std::string ageText = a < Number{10} ? takeCharacters(t, 1, 2) : takeCharacters(t, 2, 2);
    const std::string centsText = lastCharacters(t, 2);

    console.endLine();
    printLine(console, {"So, you must be ", ageText, " years old!"});
    printStep(stage_, {"     (...look at the first one or two digits) ..."});
    printLine(console, {"And you've only got ", centsText, " cents in your pocket"});
    printLine(console, {"     (...look at the last two digits) ..."});
    console.endLine();
  } while (anotherTry(stage_, "you wanna see that again"));
}

}  // namespace tricks
