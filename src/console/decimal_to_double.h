#pragma once
// The double nearest to a decimal number written with any number of digits
// and any exponent, computed exactly in integers.

#include <cstdint>

#include "console/source_location.h"

namespace console::detail {

// The significant digits of a decimal number, d1 d2 ... dn (d1 not 0, each
// 0 to 9), and the power of ten of the last one: the value is
// d1d2...dn x 10^powerOfLastDigit. An empty digit string is 0.
struct DecimalDigits {
  const std::uint8_t* digits;
  int count;
  int powerOfLastDigit;
};

// The value rounded to the nearest double, ties to even, with no gradual
// underflow: a magnitude that rounds (to 53 significant bits) to 2^1024 or
// more raises "Overflow"; one still below 2^-1022 after rounding is 0.
double decimalToDouble(DecimalDigits number, SourceLocation where);

}  // namespace console::detail
