#pragma once
// The text form of a Number: a sign position (a blank, or "-") and at most
// seven significant digits, in fixed or scientific notation.

#include <string>

#include "console/number.h"

namespace console {

class Console;

std::string formatNumber(Number value);
// The same text as a new text value.
std::string numberToText(Number value);
// The text followed by one blank, printed as one item under the fit rule.
void printNumber(Console& console, Number value);

}  // namespace console
