#pragma once
// Number: the type of every numeric value of the program, IEEE single
// precision. Each arithmetic step rounds its exact result to the nearest
// Number (ties to even); a result below the smallest normal Number becomes 0,
// one beyond the largest finite Number raises "Overflow". No step ever yields
// an infinity or a NaN.

#include "console/source_location.h"

namespace console {

using Number = float;

Number add(Number a, Number b, SourceLocation where = SourceLocation::current());
Number subtract(Number a, Number b,
                SourceLocation where = SourceLocation::current());
Number multiply(Number a, Number b,
                SourceLocation where = SourceLocation::current());
Number absolute(Number a, SourceLocation where = SourceLocation::current());

// A parsed double-precision value stored as a Number: rounded to nearest,
// "Overflow" when it rounds to 2^128 or more, 0 when it stays below the
// smallest normal Number.
Number toNumber(double value, SourceLocation where = SourceLocation::current());

}  // namespace console
