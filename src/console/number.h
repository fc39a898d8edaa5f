#pragma once
// Number: the type of every numeric value of the program, IEEE single
// precision. Each arithmetic step rounds its exact result to the nearest
// Number (ties to even); a result below the smallest normal Number becomes 0,
// one beyond the largest finite Number raises "Overflow". No step ever yields
// an infinity or a NaN.
//
// Every rounding the program does on a Number (the arithmetic steps, the
// storing of a parsed value, the tone length and the clock reading) is
// worked out exactly in integers, never by the hardware's floating point:
// the results are the same whatever the floating-point environment (rounding
// mode, flush-to-zero, excess precision) a compiler or a library leaves.

#include <cstdint>

#include "console/source_location.h"

namespace console {

using Number = float;

Number add(Number a, Number b, SourceLocation where = SourceLocation::current());
Number subtract(Number a, Number b, SourceLocation where = SourceLocation::current());
Number multiply(Number a, Number b, SourceLocation where = SourceLocation::current());
Number absolute(Number a, SourceLocation where = SourceLocation::current());

// A parsed double-precision value stored as a Number: rounded to nearest,
// "Overflow" when it rounds to 2^128 or more, 0 when it stays below the
// smallest normal Number.
Number toNumber(double value, SourceLocation where = SourceLocation::current());

// The Number nearest to dividend / divisor, for a value kept in whole units
// (the clock's hundredths of a second). The divisor is not 0.
Number quotient(std::uint32_t dividend, std::uint32_t divisor);

// The whole number nearest to a Number that is not negative, ties to even,
// or `cap` (below 2^63) when that is smaller.
std::uint64_t nearestWhole(Number value, std::uint64_t cap,
                           SourceLocation where = SourceLocation::current());

}  // namespace console
