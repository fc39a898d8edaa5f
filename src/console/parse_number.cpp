// Reading one number from a text.
//
// The scan works on a window of the text: it ends 255 characters after the
// first character of the body (after "&H" or "&O" for a radix form), so a
// longer body, and whatever follows it, is read as if the text ended there.
// Inside a decimal form blanks (space, tab, line feed, carriage return) are
// skipped after each of its characters; the blanks around the number are
// spaces, tabs and line feeds only. Radix digits shift through a 32-bit
// value: digits beyond 32 bits push the first ones out, so only the last 32
// bits' worth count ("&H123456789" is &H23456789), with no error.

#include "console/parse_number.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "console/decimal_to_double.h"
#include "console/run_error.h"

namespace console {

namespace {

constexpr std::size_t bodyLimit = 255;

// Membership of codes 0 to 32 in a set, as one test for the common case of
// a character above the blank.
constexpr bool isIn(std::uint64_t set, char c) {
  const auto code = static_cast<unsigned char>(c);
  return code <= ' ' && ((set >> code) & 1) != 0;
}
constexpr std::uint64_t blanks = 1ull << ' ' | 1ull << '\t' | 1ull << '\n';
bool isBlank(char c) { return isIn(blanks, c); }
bool isBlankInsideNumber(char c) { return isIn(blanks | 1ull << '\r', c); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The largest integer type a number counts as, for the "%" and "&" suffixes.
enum class IntegerSize { none, thirtyTwoBits, sixteenBits };

struct Body {
  double value;
  IntegerSize size;
  std::size_t end;
};

IntegerSize integerSizeOf(double value) {
  if (value >= -32768.0 && value <= 32767.0) return IntegerSize::sixteenBits;
  if (value >= -2147483648.0 && value <= 2147483647.0) return IntegerSize::thirtyTwoBits;
  return IntegerSize::none;
}

// The decimal form from the position on. (The position and the window are
// locals, not members, so that storing digits cannot alias them.)
Body readDecimal(std::string_view window, std::size_t position, const SourceLocation& where) {
  const char* const text = window.data();
  const std::size_t end = window.size();
  const auto next = [&] { return position < end ? text[position] : '\0'; };
  // Takes the character at the position and the blanks after it.
  const auto advance = [&] {
    ++position;
    while (position < end && isBlankInsideNumber(text[position])) ++position;
  };

  bool negative = false;
  if (next() == '+' || next() == '-') {
    negative = next() == '-';
    advance();
  }
  std::array<std::uint8_t, bodyLimit> digits;
  bool point = false;
  int fractionDigits = 0;
  int count = 0;
  for (;; advance()) {
    const char c = next();
    if (isDigit(c)) {
      const auto digit = static_cast<std::uint8_t>(c - '0');
      if (count > 0 || digit != 0) digits[static_cast<std::size_t>(count++)] = digit;
      if (point) ++fractionDigits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  bool exponentLetter = false;
  bool exponentNegative = false;
  int exponent = 0;
  if (const char c = next(); c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    exponentLetter = true;
    advance();
    if (next() == '+' || next() == '-') {
      exponentNegative = next() == '-';
      advance();
    }
    // Beyond a million the value is 0 or Overflow whatever the digits.
    constexpr int saturated = 1'000'000;
    for (; isDigit(next()); advance()) {
      exponent = std::min(exponent * 10 + (next() - '0'), saturated);
    }
  }
  int trailingZeros = 0;
  while (count > 0 && digits[static_cast<std::size_t>(count - 1)] == 0) {
    --count;
    ++trailingZeros;
  }
  const int power = (exponentNegative ? -exponent : exponent) - fractionDigits + trailingZeros;
  double value = detail::decimalToDouble({digits.data(), count, power}, where);
  if (negative && value != 0.0) value = -value;
  return {value, point || exponentLetter ? IntegerSize::none : integerSizeOf(value), position};
}

int digitValue(char c, std::uint32_t base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  return value < static_cast<int>(base) ? value : -1;
}

// The radix form after its "&"; digits run to the end of the window.
Body readRadix(std::string_view window, std::size_t position, std::uint32_t base) {
  std::uint32_t bits = 0;
  for (; position < window.size(); ++position) {
    const int digit = digitValue(window[position], base);
    if (digit < 0) break;
    bits = bits * base + static_cast<std::uint32_t>(digit);
  }
  if (bits <= 0xFFFFu) {
    const double value = bits >= 0x8000u ? static_cast<double>(bits) - 65536.0 : bits;
    return {value, IntegerSize::sixteenBits, position};
  }
  return {static_cast<double>(bits),
          bits < 0x80000000u ? IntegerSize::thirtyTwoBits : IntegerSize::none, position};
}

}  // namespace

ScanResult scanNumber(std::string_view text, std::size_t start, SourceLocation where) {
  std::size_t position = std::min(start, text.size());
  while (position < text.size() && isBlank(text[position])) ++position;

  std::string_view window;
  Body body;
  if (position < text.size() && text[position] == '&') {
    ++position;
    std::uint32_t base = 8;
    if (position < text.size()) {
      const char letter = text[position];
      if (letter == 'H' || letter == 'h') base = 16;
      if (base == 16 || letter == 'O' || letter == 'o') ++position;
    }
    window = text.substr(0, std::min(text.size(), position + bodyLimit));
    body = readRadix(window, position, base);
  } else {
    window = text.substr(0, std::min(text.size(), position + bodyLimit));
    body = readDecimal(window, position, where);
  }

  position = body.end;
  if (position < window.size()) {
    const char suffix = window[position];
    if (suffix == '#' || suffix == '!' || suffix == '%' || suffix == '&') {
      if ((suffix == '%' && body.size != IntegerSize::sixteenBits) ||
          (suffix == '&' && body.size == IntegerSize::none)) {
        raiseError(errors::typeMismatch, where);
      }
      ++position;
    }
  }
  while (position < window.size() && isBlank(window[position])) ++position;
  return {body.value, position};
}

double parseNumber(std::string_view text, SourceLocation where) {
  return scanNumber(text, 0, where).value;
}

}  // namespace console
