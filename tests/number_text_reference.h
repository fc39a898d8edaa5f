#pragma once
// An independent reference for the text form of a Number, for the tests.
//
// It writes out the complete exact decimal expansion of the value (a big
// integer in base 10^9: m x 2^e, or m x 5^-e with the point moved e places)
// and applies the roundings to that digit string literally: keep 16 digits,
// add one when the dropped digits are at least half a unit, carry to the
// left; then round to 7 by the 8th digit; then choose the notation.

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace reference {

// A non-negative integer in base 10^9, least significant limb first.
class DecimalInteger {
 public:
  explicit DecimalInteger(std::uint32_t value) {
    do {
      limbs_.push_back(value % base);
      value /= base;
    } while (value != 0);
  }
  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product % base);
      carry = product / base;
    }
    while (carry != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(carry % base));
      carry /= base;
    }
  }
  void add(const DecimalInteger& other) {
    if (limbs_.size() < other.limbs_.size()) limbs_.resize(other.limbs_.size(), 0);
    std::uint32_t carry = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      std::uint32_t sum = limbs_[i] + carry + (i < other.limbs_.size() ? other.limbs_[i] : 0);
      carry = sum >= base ? 1 : 0;
      limbs_[i] = sum - carry * base;
    }
    if (carry != 0) limbs_.push_back(carry);
  }
  std::string digits() const {
    std::string text = std::to_string(limbs_.back());
    for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
      const std::string limb = std::to_string(limbs_[i]);
      text.append(9 - limb.size(), '0');
      text += limb;
    }
    return text;
  }

 private:
  static constexpr std::uint32_t base = 1'000'000'000;
  std::vector<std::uint32_t> limbs_;
};

// The exact value of significand x 2^exponent as an integer and the number
// of decimal places of its last digit: m x 2^e, or m x 5^-e with -e places.
struct ExactValue {
  DecimalInteger integer;
  int decimalPlaces;
};

inline ExactValue exactValue(std::uint32_t significand, int exponent) {
  DecimalInteger integer(significand);
  for (int i = 0; i < exponent; ++i) integer.multiply(2);
  for (int i = 0; i < -exponent; ++i) integer.multiply(5);
  return {integer, exponent < 0 ? -exponent : 0};
}

// Adds one to the digit string (all digits 0-9); returns whether a carry
// came out of the first digit, in which case the digits are all zero.
inline bool incrementDigits(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

inline void dropTrailingZeros(std::string& digits) {
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
}

// The text of a positive value written as all the digits of an integer with
// the point the given number of places from the right.
inline std::string textOfExact(bool negative, const std::string& allDigits, int decimalPlaces) {
  std::string digits = allDigits;
  int p = static_cast<int>(allDigits.size()) - decimalPlaces;  // 0.digits x 10^p

  // Keep 16 digits, rounding half up on the dropped remainder.
  if (digits.size() > 16) {
    const std::string remainder = digits.substr(16);
    digits.resize(16);
    // remainder >= half a unit: compare 0.remainder with 0.5000...
    const std::string half = "5" + std::string(remainder.size() - 1, '0');
    if (remainder >= half && incrementDigits(digits)) {
      digits = "1";
      ++p;
    }
  }
  dropTrailingZeros(digits);

  // Round to 7 by the 8th digit.
  if (digits.size() > 7) {
    const bool up = digits[7] >= '5';
    digits.resize(7);
    if (up && incrementDigits(digits)) {
      digits = "1";
      ++p;
    }
    dropTrailingZeros(digits);
  }

  const int n = static_cast<int>(digits.size());
  std::string body;
  if (p <= 7 && p - n >= -7) {
    if (p >= n) {
      body = digits + std::string(static_cast<std::size_t>(p - n), '0');
    } else if (p > 0) {
      body = digits.substr(0, static_cast<std::size_t>(p)) + "." +
             digits.substr(static_cast<std::size_t>(p));
    } else {
      body = "." + std::string(static_cast<std::size_t>(-p), '0') + digits;
    }
  } else {
    const int power = p - 1;
    const int magnitude = power < 0 ? -power : power;
    body = digits.substr(0, 1) + (n > 1 ? "." + digits.substr(1) : "") + "E" +
           (power < 0 ? "-" : "+") + (magnitude < 10 ? "0" : "") + std::to_string(magnitude);
  }
  return (negative ? "-" : " ") + body;
}

// The expected text of any Number.
inline std::string textOf(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t biased = bits >> 23 & 0xFF;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if (biased == 0xFF) return fraction != 0 ? " NaN" : negative ? "-Inf" : " Inf";
  if (biased == 0) return " 0";
  const ExactValue exact = exactValue(fraction | 0x800000, static_cast<int>(biased) - 150);
  return textOfExact(negative, exact.integer.digits(), exact.decimalPlaces);
}

}  // namespace reference
