// The text form of a Number.
//
// The digits come from the exact value in integers: a normal Number v with
// leading bit 2^E is scaled by 10^k, k = 16 - floor(E log10 2), so that
// T = floor(v x 10^k) has 17 or 18 digits; T is exact, computed as
// significand x 5^k shifted by the binary exponent (k >= 0) or as a 128-bit
// quotient by 10^-k (k < 0). Truncating once more to 17 digits loses nothing
// the roundings need: rounding half up to 16 digits only asks whether the
// remainder is at least half a unit of the 16th digit, which is the 17th
// digit being 5 or more. The second rounding, to 7 digits by the 8th digit
// of that 16-digit result, is reproduced on purpose as a rounding of the
// rounded value (1234567.4999999999999 becomes 1234568).
//
// Infinities and NaNs never reach here through the program's arithmetic or
// parsing; should one be given, it reads " Inf", "-Inf" or " NaN".

#include "console/format_number.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "console/bit_cast.h"
#include "console/console.h"
#include "console/uint128.h"

namespace console {

namespace {

using detail::UInt128;

// Sign, at most 12 characters of body, and the blank of printNumber.
using TextBuffer = std::array<char, 16>;

constexpr std::uint64_t tenToThe(int power) {
  std::uint64_t result = 1;
  for (int i = 0; i < power; ++i) result *= 10;
  return result;
}

constexpr int largestScale = 54;  // k for the smallest normal Number
constexpr std::array<UInt128, largestScale + 1> powersOfFive = [] {
  std::array<UInt128, largestScale + 1> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 5;
  return powers;
}();

constexpr int smallestScale = -22;  // k for the largest Number
constexpr std::array<UInt128, -smallestScale + 1> powersOfTen = [] {
  std::array<UInt128, -smallestScale + 1> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

// The seven-digit form of a positive normal Number: digits without trailing
// zeros (count n), and p, the number of digits before the decimal point.
struct Digits {
  std::uint32_t value;
  int count;
  int pointPosition;
};

Digits sevenDigits(std::uint32_t significand, int binaryExponent) {
  const int leadingPower = 23 + binaryExponent;           // the significand has 24 bits
  const int decimalPower = (leadingPower * 78913) >> 18;  // floor(leading x log10 2)
  const int scale = 16 - decimalPower;

  std::uint64_t scaled;  // floor(v x 10^scale), 17 or 18 digits
  if (scale >= 0) {
    // significand x 5^scale x 2^(binaryExponent + scale), as hi x 2^64 + lo.
    const UInt128 five = powersOfFive[static_cast<std::size_t>(scale)];
    const UInt128 low = five & ~std::uint64_t{0};
    const UInt128 lowProduct = significand * low;
    const UInt128 highProduct = significand * (five >> 64) + (lowProduct >> 64);
    const int shift = binaryExponent + scale;
    if (shift >= 0) {
      scaled = static_cast<std::uint64_t>(lowProduct << shift);
    } else if (-shift >= 64) {
      scaled = static_cast<std::uint64_t>(highProduct >> (-shift - 64));
    } else {
      scaled = static_cast<std::uint64_t>(highProduct << (64 + shift)) |
               (static_cast<std::uint64_t>(lowProduct) >> -shift);
    }
  } else {
    // A Number of 10^16 or more is a whole number below 2^128.
    const UInt128 whole = UInt128{significand} << binaryExponent;
    scaled = static_cast<std::uint64_t>(whole / powersOfTen[static_cast<std::size_t>(-scale)]);
  }

  int pointPosition = 17 - scale;
  if (scaled >= tenToThe(17)) {
    scaled /= 10;
    ++pointPosition;
  }
  std::uint64_t sixteen = scaled / 10 + (scaled % 10 >= 5 ? 1 : 0);
  if (sixteen == tenToThe(16)) {
    sixteen = tenToThe(15);
    ++pointPosition;
  }
  auto seven = static_cast<std::uint32_t>((sixteen + tenToThe(8) * 5) / tenToThe(9));
  if (seven == tenToThe(7)) {
    seven = static_cast<std::uint32_t>(tenToThe(6));
    ++pointPosition;
  }
  int count = 7;
  while (seven % 10 == 0) {
    seven /= 10;
    --count;
  }
  return {seven, count, pointPosition};
}

// Writes the text into the buffer and returns its length.
std::size_t writeNumber(Number value, TextBuffer& text) {
  const auto bits = bitCast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t biased = (bits >> 23) & 0xFFu;
  const std::uint32_t fraction = bits & 0x7FFFFFu;

  std::size_t length = 0;
  const auto put = [&](std::string_view part) {
    for (char c : part) text[length++] = c;
  };
  if (biased == 0xFFu) {
    put(fraction != 0 ? " NaN" : negative ? "-Inf" : " Inf");
    return length;
  }
  if (biased == 0) {  // zero of either sign, or subnormal
    put(" 0");
    return length;
  }
  text[length++] = negative ? '-' : ' ';

  const Digits form = sevenDigits(fraction | 0x800000u, static_cast<int>(biased) - 150);
  std::array<char, 7> digits{};
  for (std::uint32_t rest = form.value, i = static_cast<std::uint32_t>(form.count); i-- > 0;
       rest /= 10) {
    digits[i] = static_cast<char>('0' + rest % 10);
  }
  const int n = form.count;
  const int p = form.pointPosition;
  const auto putDigits = [&](int from, int to) {
    for (int i = from; i < to; ++i) text[length++] = digits[static_cast<std::size_t>(i)];
  };
  const auto putZeros = [&](int count) {
    for (int i = 0; i < count; ++i) text[length++] = '0';
  };

  if (p <= 7 && p - n >= -7) {
    if (p >= n) {
      putDigits(0, n);
      putZeros(p - n);
    } else if (p > 0) {
      putDigits(0, p);
      text[length++] = '.';
      putDigits(p, n);
    } else {
      text[length++] = '.';
      putZeros(-p);
      putDigits(0, n);
    }
    return length;
  }

  putDigits(0, 1);
  if (n > 1) {
    text[length++] = '.';
    putDigits(1, n);
  }
  const int power = p - 1;
  text[length++] = 'E';
  text[length++] = power < 0 ? '-' : '+';
  const int magnitude = power < 0 ? -power : power;  // at most 38 for a Number: two digits
  text[length++] = static_cast<char>('0' + magnitude / 10);
  text[length++] = static_cast<char>('0' + magnitude % 10);
  return length;
}

}  // namespace

std::string formatNumber(Number value) {
  TextBuffer text;
  return std::string(text.data(), writeNumber(value, text));
}

std::string numberToText(Number value) { return formatNumber(value); }

void printNumber(Console& console, Number value) {
  TextBuffer text;
  std::size_t length = writeNumber(value, text);
  text[length++] = ' ';
  console.printText(std::string_view(text.data(), length));
}

}  // namespace console
