// The arithmetic steps of the tricks on Numbers, done exactly in integers.
//
// A finite Number is (-1)^negative x significand x 2^exponent with a
// significand below 2^24. Each step forms its exact result as a 64-bit
// integer times a power of two (a sum beyond the reach of 64 bits keeps only
// a sticky bit of the smaller operand, which cannot change the rounding),
// rounds it once to 24 significant bits, ties to even, and then decides on
// the rounded value: below 2^-126 it is +0, at 2^128 or above it is
// "Overflow". Being integer code, the result is the same whatever the
// compiler's floating-point settings. A zero result is always +0. Operands
// that are infinite or not a number cannot arise in this program; an
// arithmetic step given one raises "Overflow" rather than passing it on.

#include "console/number.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "console/binary_rounding.h"
#include "console/bit_cast.h"
#include "console/run_error.h"

namespace console {

namespace {

struct Parts {
  bool negative;
  std::uint64_t significand;
  int exponent;
};

constexpr int significandBits = 24;
constexpr int smallestExponent = -126;  // of the leading bit of a normal Number
constexpr int largestExponent = 127;

Parts partsOf(Number value, const SourceLocation& where) {
  const auto bits = bitCast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t biased = (bits >> 23) & 0xFFu;
  const std::uint32_t fraction = bits & 0x7FFFFFu;
  if (biased == 0xFFu) raiseError(errors::overflow, where);
  if (biased == 0) return {negative, fraction, -149};
  return {negative, fraction | 0x800000u, static_cast<int>(biased) - 150};
}

// The Number nearest to (-1)^negative x significand x 2^exponent.
Number numberOf(bool negative, std::uint64_t significand, int exponent,
                const SourceLocation& where) {
  if (significand == 0) return 0.0f;
  const detail::RoundedBinary rounded =
      detail::roundToBits(significand, exponent, false, significandBits);
  const int leading = rounded.exponent + significandBits - 1;
  if (leading < smallestExponent) return 0.0f;
  if (leading > largestExponent) raiseError(errors::overflow, where);
  const std::uint32_t bits = (negative ? 0x80000000u : 0u) |
                             static_cast<std::uint32_t>(leading + 127) << 23 |
                             static_cast<std::uint32_t>(rounded.significand & 0x7FFFFFu);
  return bitCast<Number>(bits);
}

Number sum(Parts a, Parts b, const SourceLocation& where) {
  // Both operands in units of 2^(larger exponent - 39): the larger fits in
  // 63 bits, and a smaller one more than 39 binary places further down lies
  // below the rounding bit of any result, so only its sign and its being
  // nonzero matter (it becomes one unit).
  constexpr int headroom = 39;
  if (a.exponent < b.exponent) std::swap(a, b);
  const int distance = a.exponent - b.exponent;
  const std::uint64_t larger = a.significand << headroom;
  const std::uint64_t smaller = distance <= headroom ? b.significand << (headroom - distance)
                                                     : (b.significand != 0 ? 1u : 0u);
  const int exponent = a.exponent - headroom;
  if (a.negative == b.negative) return numberOf(a.negative, larger + smaller, exponent, where);
  if (larger >= smaller) return numberOf(a.negative, larger - smaller, exponent, where);
  return numberOf(b.negative, smaller - larger, exponent, where);
}

}  // namespace

Number add(Number a, Number b, SourceLocation where) {
  return sum(partsOf(a, where), partsOf(b, where), where);
}

Number subtract(Number a, Number b, SourceLocation where) {
  Parts negated = partsOf(b, where);
  negated.negative = !negated.negative;
  return sum(partsOf(a, where), negated, where);
}

Number multiply(Number a, Number b, SourceLocation where) {
  const Parts x = partsOf(a, where);
  const Parts y = partsOf(b, where);
  return numberOf(x.negative != y.negative, x.significand * y.significand, x.exponent + y.exponent,
                  where);
}

Number absolute(Number a, SourceLocation where) {
  const Parts x = partsOf(a, where);
  return numberOf(false, x.significand, x.exponent, where);
}

Number toNumber(double value, SourceLocation where) {
  const auto bits = bitCast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const auto biased = static_cast<int>((bits >> 52) & 0x7FFu);
  const std::uint64_t fraction = bits & 0xFFFFFFFFFFFFFull;
  if (biased == 0x7FF) raiseError(errors::overflow, where);
  // A zero or a subnormal double lies far below the smallest normal Number.
  if (biased == 0) return 0.0f;
  return numberOf(negative, fraction | (std::uint64_t{1} << 52), biased - 1075, where);
}

Number quotient(std::uint32_t dividend, std::uint32_t divisor) {
  if (dividend == 0) return 0.0f;
  // The dividend moved up to 63 bits gives a quotient of 31 bits or more, so
  // a remainder can stand as one set bit far below the rounding bit: all it
  // says is that the exact value lies above the quotient. Nothing so small or
  // so large that it leaves the normal range can come of 32-bit operands.
  const int shift = 63 - detail::bitWidth(dividend);
  const std::uint64_t scaled = std::uint64_t{dividend} << shift;
  std::uint64_t significand = scaled / divisor;
  if (scaled % divisor != 0) significand |= 1;
  return numberOf(false, significand, -shift, SourceLocation::current());
}

std::uint64_t nearestWhole(Number value, std::uint64_t cap, SourceLocation where) {
  const Parts x = partsOf(value, where);
  if (x.exponent >= 0) {
    // Whole already; from 2^63 on beyond every cap.
    if (detail::bitWidth(x.significand) + x.exponent > 63) return cap;
    return std::min(x.significand << x.exponent, cap);
  }
  const int dropped = -x.exponent;
  // A significand below 2^24 shifted this far lies below one half.
  if (dropped > 24) return 0;
  std::uint64_t whole = x.significand >> dropped;
  const std::uint64_t tail = x.significand & ((std::uint64_t{1} << dropped) - 1);
  const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
  if (tail > half || (tail == half && (whole & 1) != 0)) ++whole;
  return std::min(whole, cap);
}

}  // namespace console
