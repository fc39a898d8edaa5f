// Fuzzes scanNumber: it must never crash or read outside the text (the
// input is copied into a heap block of exactly its size), and it must agree
// with a slow reference written here. The reference finds the characters of
// the number by the written grammar over a list of character positions, and
// converts a decimal form with the C library's strtod on a normalised
// string, mapping its range ends to this program's rules: an infinity is
// Overflow, a value below the smallest normal double is 0, and right at that
// boundary, where strtod rounds to subnormals, the exact decimal is compared
// with the point halfway below 2^-1022 at 53 bits.
//
// The first byte of the input also chooses the start position (0 to 3).

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/parse_number.h"
#include "console/run_error.h"

namespace {

constexpr std::size_t bodyLimit = 255;

struct Outcome {
  std::optional<std::uint16_t> error;
  double value = 0;
  std::size_t stop = 0;
};

bool isOuterBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isInnerBlank(char c) { return isOuterBlank(c) || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The digits of 2^-1022 - 2^-1076 = (2^54 - 1) x 5^1076 / 10^1076, most
// significant first, and its power of ten: value = 0.digits x 10^power.
struct ExactDecimal {
  std::string digits;
  long power;
};

ExactDecimal underflowThreshold() {
  std::vector<int> digits;  // least significant first
  for (std::uint64_t rest = (std::uint64_t{1} << 54) - 1; rest != 0; rest /= 10) {
    digits.push_back(static_cast<int>(rest % 10));
  }
  for (int i = 0; i < 1076; ++i) {
    int carry = 0;
    for (int& digit : digits) {
      const int product = digit * 5 + carry;
      digit = product % 10;
      carry = product / 10;
    }
    while (carry != 0) {
      digits.push_back(carry % 10);
      carry /= 10;
    }
  }
  std::string text;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) text += static_cast<char>('0' + *it);
  return {text, static_cast<long>(text.size()) - 1076};
}

// Compares 0.a x 10^pa with 0.b x 10^pb (digit strings without leading
// zeros, neither empty).
int compareDecimals(const ExactDecimal& a, const ExactDecimal& b) {
  if (a.power != b.power) return a.power < b.power ? -1 : 1;
  const std::size_t length = std::max(a.digits.size(), b.digits.size());
  for (std::size_t i = 0; i < length; ++i) {
    const char x = i < a.digits.size() ? a.digits[i] : '0';
    const char y = i < b.digits.size() ? b.digits[i] : '0';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// The value of a decimal form given as its significand digits (with the
// position of the point) and its exponent, by this program's rules.
Outcome decimalValue(bool negative, const std::string& significand, bool exponentNegative,
                     std::string exponentDigits) {
  Outcome outcome;
  if (significand.find_first_of("123456789") == std::string::npos) return outcome;
  exponentDigits.erase(0, exponentDigits.find_first_not_of('0'));
  if (exponentDigits.size() > 6) exponentDigits = "999999";
  const std::string normalised = "0" + significand + "e" + (exponentNegative ? "-" : "") +
                                 (exponentDigits.empty() ? "0" : exponentDigits);
  const double magnitude = std::strtod(normalised.c_str(), nullptr);
  if (std::isinf(magnitude)) {
    outcome.error = console::errors::overflow;
    return outcome;
  }
  double value = magnitude;
  if (magnitude < DBL_MIN) value = 0;
  if (magnitude == DBL_MIN || magnitude == DBL_MIN - DBL_TRUE_MIN) {
    // Exact: 0.digits x 10^power, digits without the point and leading zeros.
    std::string digits;
    long power = 0;
    bool seenPoint = false;
    for (char c : significand) {
      if (c == '.') {
        seenPoint = true;
        continue;
      }
      if (digits.empty() && c == '0') {
        if (seenPoint) --power;
        continue;
      }
      digits += c;
      if (!seenPoint) ++power;
    }
    power += (exponentNegative ? -1 : 1) * std::stol(exponentDigits.empty() ? "0" : exponentDigits);
    static const ExactDecimal threshold = underflowThreshold();
    value = compareDecimals({digits, power}, threshold) >= 0 ? DBL_MIN : 0;
  }
  outcome.value = negative && value != 0 ? -value : value;
  return outcome;
}

enum class IntegerSize { none, thirtyTwoBits, sixteenBits };

// Suffix, trailing blanks and the stop position, after a body ending at end.
Outcome finish(std::string_view window, std::size_t end, double value, IntegerSize size) {
  Outcome outcome;
  outcome.value = value;
  if (end < window.size()) {
    const char c = window[end];
    if (c == '%' && size != IntegerSize::sixteenBits) outcome.error = console::errors::typeMismatch;
    if (c == '&' && size == IntegerSize::none) outcome.error = console::errors::typeMismatch;
    if (c == '#' || c == '!' || c == '%' || c == '&') ++end;
  }
  while (end < window.size() && isOuterBlank(window[end])) ++end;
  outcome.stop = end;
  return outcome;
}

Outcome referenceDecimal(std::string_view text, std::size_t bodyStart) {
  const std::string_view window = text.substr(0, std::min(text.size(), bodyStart + bodyLimit));
  // Where each character the form may use stands: the first where the body
  // starts, every later one past the blanks before it.
  std::vector<std::size_t> at;
  for (std::size_t i = bodyStart; i < window.size();) {
    at.push_back(i);
    ++i;
    while (i < window.size() && isInnerBlank(window[i])) ++i;
  }
  std::size_t k = 0;
  const auto token = [&](std::size_t index) {
    return index < at.size() ? window[at[index]] : '\0';
  };

  bool negative = false;
  if (token(k) == '-' || token(k) == '+') negative = token(k++) == '-';
  std::string significand;
  while (isDigit(token(k)) || (token(k) == '.' && significand.find('.') == std::string::npos)) {
    significand += token(k++);
  }
  const bool point = significand.find('.') != std::string::npos;
  if (!point) significand += '.';
  bool letter = false;
  bool exponentNegative = false;
  std::string exponentDigits;
  if (std::strchr("EeDd", token(k)) != nullptr && token(k) != '\0') {
    letter = true;
    ++k;
    if (token(k) == '-' || token(k) == '+') exponentNegative = token(k++) == '-';
    while (isDigit(token(k))) exponentDigits += token(k++);
  }
  const std::size_t end = k == 0 ? bodyStart : k < at.size() ? at[k] : window.size();

  Outcome value = decimalValue(negative, significand, exponentNegative, exponentDigits);
  if (value.error) return value;
  IntegerSize size = IntegerSize::none;
  if (!point && !letter) {
    if (value.value >= -32768 && value.value <= 32767) {
      size = IntegerSize::sixteenBits;
    } else if (value.value >= -2147483648.0 && value.value <= 2147483647.0) {
      size = IntegerSize::thirtyTwoBits;
    }
  }
  return finish(window, end, value.value, size);
}

Outcome referenceRadix(std::string_view text, std::size_t position) {
  std::uint64_t base = 8;
  if (position < text.size() && (text[position] == 'H' || text[position] == 'h')) {
    base = 16;
    ++position;
  } else if (position < text.size() && (text[position] == 'O' || text[position] == 'o')) {
    ++position;
  }
  const std::string_view window = text.substr(0, std::min(text.size(), position + bodyLimit));
  const std::string_view digits = base == 16 ? "0123456789ABCDEF" : "01234567";
  std::uint64_t value = 0;
  for (; position < window.size(); ++position) {
    const char c = window[position];
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    const std::size_t digit = digits.find(upper);
    if (upper == '\0' || digit == std::string_view::npos) break;
    value = (value * base + digit) % (std::uint64_t{1} << 32);
  }
  if (value <= 0xFFFF) {
    return finish(window, position, static_cast<double>(static_cast<std::int16_t>(value)),
                  IntegerSize::sixteenBits);
  }
  return finish(window, position, static_cast<double>(value),
                value < 0x80000000u ? IntegerSize::thirtyTwoBits : IntegerSize::none);
}

Outcome reference(std::string_view text, std::size_t start) {
  std::size_t position = std::min(start, text.size());
  while (position < text.size() && isOuterBlank(text[position])) ++position;
  if (position < text.size() && text[position] == '&') return referenceRadix(text, position + 1);
  return referenceDecimal(text, position);
}

std::string describe(const Outcome& outcome) {
  char text[96];
  if (outcome.error) {
    std::snprintf(text, sizeof text, "error %u", static_cast<unsigned>(*outcome.error));
  } else {
    std::snprintf(text, sizeof text, "value %a stop %zu", outcome.value, outcome.stop);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::unique_ptr<char[]> copy(new char[size]);
  if (size != 0) std::memcpy(copy.get(), data, size);
  const std::string_view text(copy.get(), size);
  const std::size_t start = size != 0 ? data[0] & 3u : 0;

  Outcome actual;
  try {
    const console::ScanResult result = console::scanNumber(text, start);
    actual.value = result.value;
    actual.stop = result.stop;
  } catch (const console::RunError& error) {
    actual.error = error.id();
  }
  const Outcome expected = reference(text, start);
  const bool same = expected.error
                        ? actual.error == expected.error
                        : !actual.error && actual.stop == expected.stop &&
                              std::memcmp(&actual.value, &expected.value, sizeof(double)) == 0;
  if (!same) {
    std::fprintf(stderr, "scanNumber from %zu: %s, reference: %s\n", start,
                 describe(actual).c_str(), describe(expected).c_str());
    std::abort();
  }
  return 0;
}
