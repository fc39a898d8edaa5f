// Decimal to double, exactly.
//
// The value is D x 10^q (D the digits as an integer). It is rounded once to
// 53 significant bits (ties to even) with an unbounded exponent, and the
// range is decided on the rounded value. Three ways, all integer code:
// - D below 10^19 and |q| <= 27: D x 5^q in 128 bits, or the 128-bit
//   quotient of D x 2^s by 5^-q with its remainder as the sticky bit; both
//   exact.
// - otherwise with q >= 0: D x 5^q as a big integer, its top 64 bits and a
//   sticky bit; exact.
// - otherwise with q < 0: a candidate just below the value from the top 64
//   bits of D and 5^-q, then raised by exact comparisons of D x 10^q with
//   the halfway points above it.
// A value beyond 10^309 overflows and one below 10^-308 is 0 without any of
// this, so exponents of any size cost nothing.

#include "console/decimal_to_double.h"

#include <array>
#include <bit>

#include "console/big_integer.h"
#include "console/binary_rounding.h"
#include "console/run_error.h"
#include "console/uint128.h"

namespace console::detail {

namespace {

constexpr int significandBits = 53;
constexpr int largestSmallPower = 27;  // 5^27 < 2^63
constexpr std::array<std::uint64_t, largestSmallPower + 1> powersOfFive = [] {
  std::array<std::uint64_t, largestSmallPower + 1> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 5;
  return powers;
}();

int bitWidth(UInt128 value) {
  const auto high = static_cast<std::uint64_t>(value >> 64);
  return high != 0 ? 64 + detail::bitWidth(high) : detail::bitWidth(static_cast<std::uint64_t>(value));
}

// Rounds value x 2^exponent (with a nonzero tail below it when sticky); a
// sticky value must have at least 55 bits.
RoundedBinary roundWide(UInt128 value, int exponent, bool sticky) {
  const int width = bitWidth(value);
  if (width > 64) {
    const int dropped = width - 64;
    sticky = sticky || (value & ((UInt128{1} << dropped) - 1)) != 0;
    value >>= dropped;
    exponent += dropped;
  }
  return roundToBits(static_cast<std::uint64_t>(value), exponent, sticky, significandBits);
}

double doubleOf(RoundedBinary rounded, const std::source_location& where) {
  const int leading = rounded.exponent + significandBits - 1;
  if (leading < -1022) return 0.0;
  if (leading > 1023) raiseError(errors::overflow, where);
  const std::uint64_t bits = static_cast<std::uint64_t>(leading + 1023) << 52 |
                             (rounded.significand & 0xFFFFFFFFFFFFFull);
  return std::bit_cast<double>(bits);
}

BigInteger bigIntegerOf(const DecimalDigits& number) {
  BigInteger result;
  int i = 0;
  while (i < number.count) {
    std::uint32_t chunk = 0;
    std::uint32_t scale = 1;
    for (int end = std::min(i + 9, number.count); i < end; ++i) {
      chunk = chunk * 10 + number.digits[i];
      scale *= 10;
    }
    result.multiplyAdd(scale, chunk);
  }
  return result;
}

RoundedBinary successor(RoundedBinary value) {
  if (++value.significand == std::uint64_t{1} << significandBits) {
    value.significand >>= 1;
    ++value.exponent;
  }
  return value;
}

// The sign of D x 10^-j minus the point halfway between value and its
// successor, where fiveToTheJ = 5^j.
int compareWithHalfway(const BigInteger& digits, const BigInteger& fiveToTheJ, int j,
                       RoundedBinary value) {
  // D / (5^j 2^j) against (2s + 1) 2^(e-1):  D against (2s + 1) 5^j 2^(e-1+j).
  BigInteger halfway = fiveToTheJ;
  halfway.multiplyBy(2 * value.significand + 1);
  const int shift = value.exponent - 1 + j;
  if (shift >= 0) {
    halfway.shiftLeft(shift);
    return compare(digits, halfway);
  }
  BigInteger scaled = digits;
  scaled.shiftLeft(-shift);
  return compare(scaled, halfway);
}

RoundedBinary roundQuotient(const BigInteger& digits, int j) {
  BigInteger fiveToTheJ(1);
  fiveToTheJ.multiplyByPowerOfFive(j);
  // A candidate no larger than the value: the top bits of D (rounded down)
  // over the top bits of 5^j rounded up, cut to 53 bits. It lies less than
  // two units of the last bit below the value.
  const int digitsShift = digits.bitLength() - 64;
  const int fiveShift = fiveToTheJ.bitLength() - 64;
  const UInt128 quotient = (UInt128{digits.bitsFrom(digitsShift)} << 63) /
                           (UInt128{fiveToTheJ.bitsFrom(fiveShift)} + 1);
  const int dropped = bitWidth(quotient) - significandBits;
  RoundedBinary candidate{static_cast<std::uint64_t>(quotient >> dropped),
                          digitsShift - fiveShift - 63 - j + dropped};
  // Step up while the value lies beyond the halfway point to the next one
  // (or on it, when that one is even).
  for (;;) {
    const int above = compareWithHalfway(digits, fiveToTheJ, j, candidate);
    if (above < 0 || (above == 0 && (candidate.significand & 1) == 0)) return candidate;
    candidate = successor(candidate);
  }
}

RoundedBinary roundProduct(BigInteger digits, int q) {
  digits.multiplyByPowerOfFive(q);
  const int lowest = digits.bitLength() - 64;
  return roundToBits(digits.bitsFrom(lowest), q + lowest, digits.anyBitBelow(lowest),
                     significandBits);
}

}  // namespace

double decimalToDouble(DecimalDigits number, std::source_location where) {
  if (number.count == 0) return 0.0;
  const int q = number.powerOfLastDigit;
  // The value lies in [10^(magnitude-1), 10^magnitude).
  const long long magnitude = static_cast<long long>(number.count) + q;
  if (magnitude > 309) raiseError(errors::overflow, where);
  if (magnitude <= -308) return 0.0;

  if (number.count <= 19 && q >= -largestSmallPower && q <= largestSmallPower) {
    std::uint64_t digits = 0;
    for (int i = 0; i < number.count; ++i) digits = digits * 10 + number.digits[i];
    if (q >= 0) {
      return doubleOf(roundWide(UInt128{digits} * powersOfFive[static_cast<std::size_t>(q)], q,
                                false),
                      where);
    }
    const std::uint64_t five = powersOfFive[static_cast<std::size_t>(-q)];
    const int shift = 127 - bitWidth(digits);
    const UInt128 scaled = UInt128{digits} << shift;
    const UInt128 quotient = scaled / five;
    const bool inexact = scaled - quotient * five != 0;
    return doubleOf(roundWide(quotient, q - shift, inexact), where);
  }

  const BigInteger digits = bigIntegerOf(number);
  return doubleOf(q >= 0 ? roundProduct(digits, q) : roundQuotient(digits, -q), where);
}

}  // namespace console::detail
