// Reading numbers: the written forms with their stop positions, the suffix
// checks, the 255-character body, and correct rounding for any number of
// digits and any exponent.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/parse_number.h"
#include "console/run_error.h"

namespace {

// Feeds written numbers to scanNumber and parseNumber and checks the value, the stop position or
// the error raised. Fixed tables go through expectScans when a value is due and through a catch
// block of their own when an error is. A final test builds random decimals and takes its expected
// values from strtod, adjusted to the parser's rules at both ends of the range. Values are
// compared as hexadecimal text, which shows a difference in the last bit or in the sign of a zero.
std::string describe(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// Keeps a failure message on one line: tabs, line feeds and carriage returns appear as escapes.
std::string printable(std::string_view text) {
  std::string shown;
  for (char c : text) {
    if (c == '\t') shown += "\\t";
    else if (c == '\n') shown += "\\n";
    else if (c == '\r') shown += "\\r";
    else shown += c;
  }
  // The cut counts the escaped text, while the number in parentheses is the length of the
  // original.
  return shown.size() > 60 ? shown.substr(0, 60) + "... (" + std::to_string(text.size()) + ")"
                           : shown;
}

// stop is the index of the first character not taken, counted from the start of the text: 3 for
// "123abc".
struct ScanCase {
  std::string text;
  double value;
  std::size_t stop;
};

// Runs both entry points on the same text; parseNumber yields no stop, so only its value is
// compared. As the comparison sees the sign of a zero, the 0 expected for "-0" means +0.
void expectScans(const ScanCase& c) {
  const std::string context = "text \"" + printable(c.text) + "\"";
  try {
    const console::ScanResult result = console::scanNumber(c.text, 0);
    EXPECT_EQ(describe(result.value), describe(c.value)) << context;
    EXPECT_EQ(result.stop, c.stop) << context;
    EXPECT_EQ(describe(console::parseNumber(c.text)), describe(c.value)) << context;
  } catch (const console::RunError& error) {
    // An error marks this case as failed without leaving the function's caller, so the rest of the
    // table still runs.
    ADD_FAILURE() << context << ": raised error " << error.id();
  }
}

// Blanks between decimal digits are skipped, so "1 2 3" is 123 with stop 5. An exponent letter
// without digits is still taken: "1E+" is 1 with stop 3. Hexadecimal values from 8000 to FFFF read
// as negative 16-bit numbers (&HFFFF is -1), but larger ones stay positive (&H10000 is 65536), and
// beyond 32 bits the high digits drop out, so &H123456789 gives 0x23456789.
TEST(ParseNumberTest, WrittenFormsAndStopPositions) {
  // clang-format off
  const ScanCase cases[] = {
      {" 321", 321, 4},     {"123abc", 123, 3},   {"", 0, 0},          {"abc", 0, 0},
      {"-0", 0, 2},         {"1e3", 1000, 3},     {"2.5", 2.5, 3},     {"1 2 3", 123, 5},
      {"- 5", -5, 3},       {".5", 0.5, 2},       {"5.", 5, 2},        {".", 0, 1},
      {"E5", 0, 2},         {"1.5E", 1.5, 4},     {"1E+", 1, 3},       {"1.2.3", 1.2, 3},
      {"--5", 0, 1},        {"5-", 5, 1},         {"1,000", 1, 1},     {"1D2", 100, 3},
      {"&H1F", 31, 4},      {"&h1f", 31, 4},      {"&O17", 15, 4},     {"&17", 15, 3},
      {"&HFFFF", -1, 6},    {"&H10000", 65536, 7}, {"&H", 0, 2},       {"5%", 5, 2},
      {"5 %", 5, 3},        {"40000&", 40000, 6}, {"1E-400", 0, 6},    {"0E500", 0, 5},
      {"0.1", 0.1, 3},
      // Blanks: spaces, tabs and line feeds around the number; carriage
      // returns too between the characters of a decimal form.
      {" \t\n5", 5, 4},     {"5 \t\n", 5, 4},     {"1\t2\n3", 123, 5}, {"1\r2", 12, 3},
      {"\r5", 0, 0},        {"5\r", 5, 2},        {"5\r%", 5, 3},      {"12 13", 1213, 5},
      {"1 E 2", 100, 5},    {"1E- 2", 0.01, 5},   {"+ . 5", 0.5, 5},   {"1.5E3E", 1500, 5},
      {"1d-2", 0.01, 4},    {"-.25", -0.25, 4},
      // Suffixes that pass their checks.
      {"5#", 5, 2},         {"5!", 5, 2},         {"5 # x", 5, 4},     {"-0%", 0, 3},
      {"-32768%", -32768, 7}, {"32767%", 32767, 6}, {"2147483647&", 2147483647, 11},
      {"-2147483648&", -2147483648.0, 12},        {"1.5#", 1.5, 4},     {"1E3!", 1000, 4},
      // Radix forms: no blanks inside, the suffix directly after the digits.
      {"&H1 F", 1, 4},      {"&H1F %", 31, 5},    {"&H1F\r", 31, 4},   {"&HFFFF%", -1, 7},
      {"&H8000", -32768, 6}, {"&H7FFF", 32767, 6}, {"&H7FFFFFFF&", 2147483647, 11},
      {"&H80000000", 2147483648.0, 10},           {"&HFFFFFFFF", 4294967295.0, 10},
      {"&H123456789", 0x23456789, 11},            {"&O8", 0, 2},        {"&9", 0, 1},
      {"&", 0, 1},          {"&1234567", 342391, 8}, {"&o777!", 511, 6}, {"&HfF#", 255, 5},
  };
  // clang-format on
  for (const ScanCase& c : cases) expectScans(c);
}

TEST(ParseNumberTest, ScanStartsAtTheGivenPosition) {
  EXPECT_EQ(console::scanNumber("a, 12", 2).value, 12);
  // The stop counts from the beginning of the text, not from the start position: 5 here, not 3.
  EXPECT_EQ(console::scanNumber("a, 12", 2).stop, 5u);
  EXPECT_EQ(console::scanNumber("12", 5).value, 0);
  EXPECT_EQ(console::scanNumber("12", 5).stop, 2u) << "a start beyond the end is the end";
}

struct ErrorCase {
  std::string text;
  std::uint16_t error;
};

// The written form counts as well as the value: "5.%" and "1E1%" are whole numbers, yet the point
// or the exponent makes them mismatches. The limits are those of signed 16 bits for % and signed
// 32 bits for &, so "32768%" fails where "32767%" passes. Overflow comes before the suffix check,
// as "1E400%" shows.
TEST(ParseNumberTest, SuffixChecksAndOverflowRaiseErrors) {
  using console::errors::overflow;
  using console::errors::typeMismatch;
  // clang-format off
  const ErrorCase cases[] = {
      {"1.5%", typeMismatch},        {"5.%", typeMismatch},          {"1E1%", typeMismatch},
      {"40000%", typeMismatch},      {"32768%", typeMismatch},       {"-32769%", typeMismatch},
      {"2147483648&", typeMismatch}, {"-2147483649&", typeMismatch}, {"1E1&", typeMismatch},
      {"1.0&", typeMismatch},        {"&H10000%", typeMismatch},     {"&HFFFFFFFF&", typeMismatch},
      {"&H80000000&", typeMismatch}, {"&HFFFFFFFF%", typeMismatch},  {"5 . %", typeMismatch},
      {"1E400", overflow},           {"-1E400", overflow},           {"1E400%", overflow},
      {"1.7976931348623159E308", overflow},
      {"1E" + std::string(1000, '9'), overflow},
      {std::string(250, '9') + "E60", overflow},
  };
  // clang-format on
  for (const ErrorCase& c : cases) {
    const std::string context = "text \"" + printable(c.text) + "\"";
    // Passed on to scanNumber below, so the error must name this line and not that of the call.
    const console::SourceLocation here = console::SourceLocation::current();
    try {
      const double value = console::scanNumber(c.text, 0, here).value;
      ADD_FAILURE() << context << ": no error, value " << value;
    } catch (const console::RunError& error) {
      EXPECT_EQ(error.id(), c.error) << context;
      EXPECT_EQ(error.where().line, console::CallSite::of(here).line) << context;
    }
  }
}

// 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the even
// 9007199254740992; a further 1 in the nineteenth decimal place lifts it to 9007199254740994.
// Digits far beyond the seventeenth can therefore decide the result. A value that is still below
// DBL_MIN after rounding to 53 bits becomes 0, so "1E-308" gives 0 although a subnormal double
// could hold it.
TEST(ParseNumberTest, ValueIsTheCorrectlyRoundedDoubleWithoutGradualUnderflow) {
  const ScanCase cases[] = {
      {"9007199254740993", 9007199254740992.0, 16},
      {"9007199254740995", 9007199254740996.0, 16},
      {"9007199254740993.0000000000000000001", 9007199254740994.0, 36},
      {"1.00000000000000011102230246251565404236316680908203125", 1.0, 55},
      {"1.00000000000000011102230246251565404236316680908203126", 0x1.0000000000001p0, 55},
      // Exact halfway points, to the even neighbour below and above.
      {"8388608.000000000931322574615478515625", 0x1p23, 38},
      {"8388608.000000002793967723846435546875", 0x1.0000000000002p23, 38},
      {"18446744073709548544", 18446744073709547520.0, 20},
      {"1.00000000000000033306690738754696212708950042724609375", 0x1.0000000000002p0, 55},
      {"0.00000000000000000000000000000000000000000000560519385729927015059950169150217666834026"
       "390154333526410392375190930426107842684285620296406351868330844693771408508708997686653"
       "674463741481304168701171875",
       0x1.0000000000002p-147, 202},
      // Nineteen digits just past a halfway point: only the remainder of the
      // division tells them from the point itself.
      {"9052723758801922707E-27", 9052723758801922707E-27, 23},
      {"7199321405628489847E-24", 7199321405628489847E-24, 23},
      {"123456789012345678901234567890", 123456789012345678901234567890.0, 30},
      {"1E23", 1e23, 4},
      {"1E-30", 1e-30, 5},
      {"7.1E-200", 7.1e-200, 8},
      {"0.00000001E316", 1e308, 14},
      {"1.7976931348623157E308", DBL_MAX, 22},
      {"1.797693134862315807E308", DBL_MAX, 24},
      {"2.2250738585072014E-308", DBL_MIN, 23},
      {"3E-308", 3e-308, 6},
      // Just below the smallest normal: a value that rounds (to 53 bits) up
      // to it is kept, one that stays below becomes 0.
      {"22250738585072013E-324", DBL_MIN, 22},
      {"22250738585072012E-324", 0, 22},
      {"2.2250738585072011E-308", 0, 23},
      {"1E-308", 0, 6},
      {"4.9406564584124654E-324", 0, 23},
      {"-1E-400", 0, 7},
      // The longest digit strings at the ends of the range.
      {std::string(250, '9') + "E-557", 1e-307, 255},
      {std::string(250, '1') + "E58", 1.111111111111111111111111e307, 253},
      {"1E-" + std::string(1000, '9'), 0, 255},
      {"0E" + std::string(200, '9'), 0, 202},
      {"." + std::string(200, '0') + "1E200", 0.1, 206},
  };
  for (const ScanCase& c : cases) expectScans(c);
}

// Leading blanks and the &H prefix do not count towards the 255. Three blanks and 255 characters
// stop at 258, and &H with 255 digits stops at 257. The cut can also fall inside an exponent: in
// "1E", 253 zeros and a 5, the 5 is left out and the value is 1.
TEST(ParseNumberTest, OnlyTheFirst255CharactersOfTheBodyAreRead) {
  const ScanCase cases[] = {
      {std::string(255, '9'), 1e255, 255},
      {"1" + std::string(300, '0'), 1e254, 255},
      {"   1" + std::string(254, '0') + "5", 1e254, 258},
      {"1E" + std::string(253, '0') + "5", 1, 255},
      {"&H" + std::string(254, '0') + "1", 1, 257},
      {"&H" + std::string(255, '0') + "1", 0, 257},
      // What follows a body cut short is not looked at, not even a suffix.
      {std::string(255, '1') + "%", 1.111111111111111111111111e254, 255},
  };
  for (const ScanCase& c : cases) expectScans(c);
}

TEST(ParseNumberTest, AgreesWithTheCLibraryOnRandomDecimals) {
  // A fixed seed gives the same texts on each run, so a mismatch can be repeated. It must not be
  // zero, because the shifts below would then yield zero for ever.
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  // The state is captured by reference, so each call moves the sequence on; below must not be
  // zero.
  const auto random = [&](std::uint64_t below) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state % below;
  };
  int mismatches = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    // Up to 60 digits in one text out of four, up to 20 in the others, which keeps the whole text
    // well under the 255-character limit.
    const auto digits = 1 + random(i % 4 == 0 ? 60 : 20);
    for (std::uint64_t d = 0; d < digits; ++d) text += static_cast<char>('0' + random(10));
    // The position may be 0 or the full length, so forms such as ".12" and "12." occur too.
    if (random(2) != 0) text.insert(random(text.size() + 1), ".");
    // Half of the exponents where the short ways apply, half anywhere.
    const int exponent =
        i % 2 == 0 ? static_cast<int>(random(160)) - 80 : static_cast<int>(random(700)) - 350;
    text += "E" + std::to_string(exponent);

    const double library = std::strtod(text.c_str(), nullptr);
    if (library == DBL_MIN || (library > 0 && library < DBL_MIN && library > DBL_MIN * 0.999)) {
      continue;  // the library's subnormal rounding differs only right at the boundary
    }
    // The texts have no sign, so anything under DBL_MIN is a zero or a subnormal, and the parser
    // is expected to give 0 for both.
    const std::string expected =
        std::isinf(library) ? "Overflow" : describe(library < DBL_MIN ? 0 : library);
    std::string actual;
    try {
      actual = describe(console::parseNumber(text));
    } catch (const console::RunError& error) {
      actual = error.id() == console::errors::overflow ? "Overflow" : "another error";
    }
    // The count goes up only on a difference; after ten the details are left out, but the total is
    // still checked at the end.
    if (actual != expected && ++mismatches <= 10) {
      ADD_FAILURE() << "text " << text << ": got " << actual << ", the C library gives "
                    << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
