#include "tricks/three_in_a_row.h"

#include <string>

#include "console/format_number.h"
#include "console/line_input.h"
#include "console/number.h"
#include "console/parse_number.h"
#include "tricks/text_cuts.h"
#include "tricks/worked_steps.h"

namespace tricks {

using console::Number;

void ThreeInARow::run() {
  console::Console& console = stage_.console;
  do {
    Number n = 0;
    Number r = 0;
    for (;;) {
      n = stage_.lineInput.inputNumber("pick any three numbers IN A ROW : ", false);

      // The reversal works on the number's text, character by character: the
      // last character, then the third, then the second (the first is the
      // sign position). A character the text does not have adds nothing.
      const std::string t = console::numberToText(n);
      const std::string reversed =
          lastCharacters(t, 1) + takeCharacters(t, 3, 1) + takeCharacters(t, 2, 1);
      r = console::toNumber(console::parseNumber(reversed));

      // Only a number whose reversal lies exactly 198 away will do.
      if (console::absolute(console::subtract(n, r)) == Number{198}) break;
      printLine(console, {"three numbers ---IN A ROW--- please."});
    }
    printStep(stage_, {"now let's reverse the order of the numbers :", r});

    // The subtraction goes on the same line as its announcement; the check
    // above leaves exactly one of the two orders.
    console.printText("now let's subtract the smaller from the larger :");
    const Number d1 = console::subtract(n, r);
    const Number d2 = console::subtract(r, n);
    if (n > r) {
      printStep(stage_, {n, "-", r, "=", d1});
    } else {
      printStep(stage_, {r, "-", n, "=", d2});
    }

    console.endLine();
    printLine(console, {"You see, the answer will always be 198!"});
    console.endLine();
  } while (anotherTry(stage_, "you wanna try another"));
}

}  // namespace tricks
