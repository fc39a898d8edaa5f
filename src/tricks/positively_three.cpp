#include "tricks/positively_three.h"

#include "console/line_input.h"
#include "console/number.h"
#include "tricks/worked_steps.h"

namespace tricks {

using console::Number;

void PositivelyThree::run() {
  console::Console& console = stage_.console;
  do {
    // A number from 1 to 9, whole or not; anything else is asked for again
    // without a word.
    Number n = 0;
    do {
      n = stage_.lineInput.inputNumber("Pick a number from 1 to 9 = ", false);
    } while (n < Number{1} || n > Number{9});

    // Times 3, plus 1, times 3 again, plus the number itself: a whole number
    // comes out as ten times itself plus 3.
    const Number a = console::multiply(n, Number{3});
    printStep(stage_, {"let's multiply that by 3:", n, "x 3 =", a});
    const Number b = console::add(a, Number{1});
    printStep(stage_, {"let's add 1 to that:", a, "+ 1 =", b});
    const Number c = console::multiply(b, Number{3});
    printStep(stage_, {"now let's multiply THAT by 3:", b, "x 3 =", c});
    const Number d = console::add(c, n);
    printStep(stage_, {"now add back the original number:", c, "+", n, "=", d});

    // The reveal claims a final 3 even when a fraction gave none.
    console.endLine();
    printLine(console, {"You see, the answer will always end with a 3!"});
    printLine(console, {"Strike off the 3, and what's left is the ORIGINAL number!", n});
    console.endLine();
  } while (anotherTry(stage_, "you wanna try another"));
}

}  // namespace tricks
