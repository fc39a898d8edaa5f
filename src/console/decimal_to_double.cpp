// Decimal to double, exactly.
//
// The value is D x 10^q (D the digits as an integer). It is rounded once to
// 53 significant bits (ties to even) with an unbounded exponent, and the
// range is decided on the rounded value. Four ways, all integer code:
// - D below 10^19 and 0 <= q <= 55: D x 5^q exactly in 192 bits.
// - D below 10^19 and -54 <= q < 0: D times a 128-bit reciprocal of 5^-q,
//   whose top 64 bits fall short of the value by less than two units of
//   their last; that decides the rounding unless the value may lie within
//   those two units of a halfway point, and then the way for q < 0 below
//   decides.
// - otherwise with q >= 0: D x 5^q as a big integer, its top 64 bits and a
//   sticky bit; exact.
// - otherwise with q < 0: a candidate just below the value from the top 64
//   bits of D and 5^-q, then raised by exact comparisons of D x 10^q with
//   the halfway points above it.
// A value beyond 10^309 overflows and one below 10^-308 is 0 without any of
// this, so exponents of any size cost nothing.

#include "console/decimal_to_double.h"

#include <array>
#include <optional>

#include "console/big_integer.h"
#include "console/binary_rounding.h"
#include "console/bit_cast.h"
#include "console/run_error.h"
#include "console/uint128.h"

namespace console::detail {

namespace {

constexpr int significandBits = 53;
constexpr int bitWidth(UInt128 value) {
  const auto high = static_cast<std::uint64_t>(value >> 64);
  return high != 0 ? 64 + detail::bitWidth(high)
                   : detail::bitWidth(static_cast<std::uint64_t>(value));
}

constexpr int largestProductPower = 55;   // 5^55 < 2^128
constexpr int largestQuotientPower = 54;  // 5^54 < 2^126

constexpr std::array<UInt128, largestProductPower + 1> powersOfFive = [] {
  std::array<UInt128, largestProductPower + 1> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 5;
  return powers;
}();

// floor(2^(127 + L) / 5^j) for j >= 1, L the bit length of 5^j: 128 bits,
// the top one set, by long division.
constexpr std::array<UInt128, largestQuotientPower + 1> reciprocalsOfFive = [] {
  std::array<UInt128, largestQuotientPower + 1> reciprocals{};
  for (std::size_t j = 1; j < reciprocals.size(); ++j) {
    const UInt128 divisor = powersOfFive[j];
    const int length = bitWidth(divisor);
    UInt128 quotient = 0;
    UInt128 remainder = 0;
    for (int bit = 127 + length; bit >= 0; --bit) {
      remainder = 2 * remainder + (bit == 127 + length ? 1 : 0);
      quotient *= 2;
      if (remainder >= divisor) {
        remainder -= divisor;
        quotient += 1;
      }
    }
    reciprocals[j] = quotient;
  }
  return reciprocals;
}();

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

double doubleOf(RoundedBinary rounded, const SourceLocation& where) {
  const int leading = rounded.exponent + significandBits - 1;
  if (leading < -1022) return 0.0;
  if (leading > 1023) raiseError(errors::overflow, where);
  const std::uint64_t bits =
      static_cast<std::uint64_t>(leading + 1023) << 52 | (rounded.significand & 0xFFFFFFFFFFFFFull);
  return bitCast<double>(bits);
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
  const UInt128 quotient =
      (UInt128{digits.bitsFrom(digitsShift)} << 63) / (UInt128{fiveToTheJ.bitsFrom(fiveShift)} + 1);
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

// D x 5^q x 2^q for D below 2^64 and 5^q below 2^128, exactly.
RoundedBinary roundSmallProduct(std::uint64_t digits, int q) {
  const UInt128 five = powersOfFive[static_cast<std::size_t>(q)];
  const UInt128 low = UInt128{digits} * static_cast<std::uint64_t>(five);
  const UInt128 high = UInt128{digits} * static_cast<std::uint64_t>(five >> 64) + (low >> 64);
  const auto lowest = static_cast<std::uint64_t>(low);
  if ((high >> 64) == 0) return roundWide(high << 64 | lowest, q, false);
  // Beyond 128 bits: keep the top 128 and the rest as the sticky bit.
  const int extra = bitWidth(high) - 64;
  const UInt128 top = extra == 64 ? high : (high << (64 - extra)) | (lowest >> extra);
  const bool sticky = extra < 64 ? (lowest & ((std::uint64_t{1} << extra) - 1)) != 0 : lowest != 0;
  return roundWide(top, q + extra, sticky);
}

// D x 10^-j for D below 2^64 and 1 <= j <= 54, when the estimate decides it.
std::optional<RoundedBinary> roundSmallQuotient(std::uint64_t digits, int j) {
  // With D's top bit at 63, D x R / 2^64 (R the reciprocal) is at most two
  // units below D x 2^(127+L) / 5^j / 2^64 and has 127 or 128 bits.
  const int digitsShift = 64 - detail::bitWidth(digits);
  const UInt128 reciprocal = reciprocalsOfFive[static_cast<std::size_t>(j)];
  const std::uint64_t normalised = digits << digitsShift;
  const UInt128 low = UInt128{normalised} * static_cast<std::uint64_t>(reciprocal);
  const UInt128 product =
      UInt128{normalised} * static_cast<std::uint64_t>(reciprocal >> 64) + (low >> 64);
  // Its top 64 bits then fall short of the value by less than one unit and
  // a bit of their last; near a halfway point that may cross it.
  const int dropped = bitWidth(product) - 64;
  const auto estimate = static_cast<std::uint64_t>(product >> dropped);
  const std::uint64_t tail = estimate & 0x7FF;  // below the 53 bits kept
  constexpr std::uint64_t half = 0x400;
  if (tail >= half - 2 && tail <= half) return std::nullopt;
  const int exponent =
      dropped + 64 - (127 + bitWidth(powersOfFive[static_cast<std::size_t>(j)])) - digitsShift - j;
  // Elsewhere the shortfall cannot change the rounding.
  return roundToBits(estimate, exponent, false, significandBits);
}

}  // namespace

double decimalToDouble(DecimalDigits number, SourceLocation where) {
  if (number.count == 0) return 0.0;
  const int q = number.powerOfLastDigit;
  // The value lies in [10^(magnitude-1), 10^magnitude).
  const long long magnitude = static_cast<long long>(number.count) + q;
  if (magnitude > 309) raiseError(errors::overflow, where);
  if (magnitude <= -308) return 0.0;

  if (number.count <= 19 && q >= -largestQuotientPower && q <= largestProductPower) {
    std::uint64_t digits = 0;
    for (int i = 0; i < number.count; ++i) digits = digits * 10 + number.digits[i];
    if (q >= 0) return doubleOf(roundSmallProduct(digits, q), where);
    if (const std::optional<RoundedBinary> rounded = roundSmallQuotient(digits, -q)) {
      return doubleOf(*rounded, where);
    }
  }

  const BigInteger digits = bigIntegerOf(number);
  return doubleOf(q >= 0 ? roundProduct(digits, q) : roundQuotient(digits, -q), where);
}

}  // namespace console::detail
