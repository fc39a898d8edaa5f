// The arithmetic steps on Numbers and the storing of a parsed double: one
// rounding to nearest with ties to even, +0 below the smallest normal,
// "Overflow" at the top, never an infinity, a NaN or a negative zero.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "console/number.h"
#include "console/run_error.h"

namespace {

using console::Number;

// Runs add, subtract, multiply, absolute and the storing of a double over tables of operands and
// compares the outcomes as text. A wanted result passes through expectedOutcome, an actual one
// through describe or a catch block, so that a value and a raised error meet in the same form. The
// limits and powers of two place operands exactly on, just short of or just past a rounding
// boundary. The last test looks at the source location an error carries.
constexpr Number largest = std::numeric_limits<Number>::max();
// For a floating type min() is the smallest positive normal value, here 2^-126, not the most
// negative one.
constexpr Number smallest = std::numeric_limits<Number>::min();
constexpr Number infinity = std::numeric_limits<Number>::infinity();

// Exact for the powers used here, -119 to 103, so an operand built from it carries no rounding of
// its own.
Number twoTo(int power) { return std::ldexp(1.0f, power); }

// The exact value in hexadecimal; tells +0 from -0.
std::string describe(double value) {
  char text[64];
  // A Number widens to double without change, so equal values give equal text from either type.
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// An empty result becomes the same word the catch blocks store, so one string comparison covers
// values and errors.
std::string expectedOutcome(std::optional<Number> result) {
  return result ? describe(*result) : "Overflow";
}

enum class Step { add, subtract, multiply, absolute };

// For absolute, b takes no part in the step and only shows up in the failure message.
struct ArithmeticCase {
  Step step;
  Number a;
  Number b;
  std::optional<Number> result;  // nothing: Overflow
  const char* why;
};

// Near 2^24 Numbers lie 2 apart: 16777216 + 1 is halfway between 16777216 and 16777218 and goes to
// the first, whose last bit is 0. Below 1 the spacing is 2^-24, so 1 - 2^-25 is a tie too, and the
// extra 2^-48 in the next case tips it down.
TEST(NumberTest, ArithmeticRoundsOnceAndKeepsToTheNormalRange) {
  // Rounding to 24 bits comes before the test against the smallest normal. (1 - 2^-24) x 2^-126
  // fits in 24 bits, stays below and gives 0, although IEEE subnormal rounding would lift it to
  // 2^-126. (1 - 2^-23) x (1 + 2^-23) x 2^-126 needs more bits, rounds up to 2^-126 and is kept.
  const ArithmeticCase cases[] = {
      {Step::add, 1.0f, 2.0f, 3.0f, "exact"},
      {Step::subtract, 3542.0f, 35.0f, 3507.0f, "exact"},
      {Step::multiply, 35.0f, 2.0f, 70.0f, "exact"},
      {Step::add, 16777216.0f, 1.0f, 16777216.0f, "tie to the even neighbour below"},
      {Step::add, 16777218.0f, 1.0f, 16777220.0f, "tie to the even neighbour above"},
      {Step::subtract, 1.0f, twoTo(-25), 1.0f, "tie below a power of two"},
      {Step::subtract, 1.0f, twoTo(-25) + twoTo(-48), 1.0f - twoTo(-24), "just past the tie"},
      {Step::multiply, 1.0f + twoTo(-12), 1.0f + twoTo(-12), 1.0f + twoTo(-11),
       "product tie to even below"},
      {Step::multiply, 1.0f + twoTo(-23), 1.5f, 1.5f + twoTo(-22), "product tie to even above"},
      {Step::add, 1.0f, twoTo(-60), 1.0f, "far smaller operand"},
      {Step::subtract, 1.0f, twoTo(-60), 1.0f, "far smaller operand below a power of two"},
      {Step::subtract, twoTo(-100), 1.0f, -1.0f, "far smaller first operand"},
      {Step::multiply, smallest, 0.5f, 0.0f, "below the smallest normal"},
      {Step::multiply, twoTo(-70), -twoTo(-70), 0.0f, "far below, no negative zero"},
      {Step::subtract, 1.5f * smallest, smallest, 0.0f, "difference below the smallest normal"},
      {Step::multiply, 1.0f - twoTo(-24), smallest, 0.0f,
       "exactly one unit of the 24th bit below the smallest normal"},
      {Step::multiply, 1.0f - twoTo(-23), smallest * (1.0f + twoTo(-23)), smallest,
       "rounds up to the smallest normal"},
      {Step::add, std::numeric_limits<Number>::denorm_min(), 0.0f, 0.0f, "subnormal operand"},
      {Step::multiply, std::numeric_limits<Number>::denorm_min(), twoTo(30), twoTo(-119),
       "subnormal operand, normal product"},
      {Step::multiply, largest, 2.0f, std::nullopt, "product beyond the largest"},
      {Step::multiply, -largest, 2.0f, std::nullopt, "negative product beyond the largest"},
      {Step::add, largest, largest, std::nullopt, "sum beyond the largest"},
      {Step::subtract, -largest, largest, std::nullopt, "difference beyond the largest"},
      {Step::add, largest, twoTo(103), std::nullopt, "half a unit above rounds to 2^128"},
      {Step::add, largest, twoTo(102), largest, "a quarter unit above rounds back"},
      {Step::multiply, -1.0f, 0.0f, 0.0f, "no negative zero"},
      {Step::subtract, 2.0f, 2.0f, 0.0f, "exact zero"},
      {Step::add, -0.0f, -0.0f, 0.0f, "no negative zero"},
      {Step::absolute, -3.0f, 0.0f, 3.0f, "negative"},
      {Step::absolute, 3.0f, 0.0f, 3.0f, "positive"},
      {Step::absolute, -largest, 0.0f, largest, "largest"},
      {Step::absolute, -std::numeric_limits<Number>::denorm_min(), 0.0f, 0.0f, "subnormal"},
      {Step::add, infinity, 1.0f, std::nullopt, "an infinite operand is refused"},
      {Step::multiply, std::numeric_limits<Number>::quiet_NaN(), 1.0f, std::nullopt,
       "a NaN operand is refused"},
      {Step::absolute, -infinity, 0.0f, std::nullopt, "an infinite operand is refused"},
  };
  for (const ArithmeticCase& c : cases) {
    std::string actual;
    try {
      switch (c.step) {
        case Step::add: actual = describe(console::add(c.a, c.b)); break;
        case Step::subtract: actual = describe(console::subtract(c.a, c.b)); break;
        case Step::multiply: actual = describe(console::multiply(c.a, c.b)); break;
        case Step::absolute: actual = describe(console::absolute(c.a)); break;
      }
    } catch (const console::RunError& error) {
      // An error with a different id gets a text that no expected outcome can equal, so it fails
      // the case instead of passing for Overflow.
      actual = error.id() == console::errors::overflow ? "Overflow" : "another error";
    }
    // The step prints as its position in the enum, 0 for add up to 3 for absolute.
    EXPECT_EQ(actual, expectedOutcome(c.result))
        << c.why << ": step " << static_cast<int>(c.step) << " of " << describe(c.a) << " and "
        << describe(c.b);
  }
}

struct StoreCase {
  double parsed;
  std::optional<Number> stored;
  const char* why;
};

TEST(NumberTest, ParsedDoubleIsStoredAsTheNearestNormalNumber) {
  // At the top the tie is 2^128 - 2^103; doubles there are 2^75 apart, so the next case is the
  // closest double under it and must still give the largest Number. At the bottom 24-bit values
  // are 2^-150 apart just under 2^-126: half of that below rounds up, the whole of it stays below
  // and becomes 0.
  const StoreCase cases[] = {
      {35.0, 35.0f, "exact"},
      {0.1, 0.1f, "nearest"},
      {-2.5, -2.5f, "negative"},
      {16777217.0, 16777216.0f, "tie to even below"},
      {16777219.0, 16777220.0f, "tie to even above"},
      {1.0 + std::ldexp(3.0, -24), 1.0f + twoTo(-22), "tie to even above"},
      {std::ldexp(1.0, 128) - std::ldexp(1.0, 103), std::nullopt, "half a unit above the largest"},
      {std::ldexp(1.0, 128) - std::ldexp(1.0, 103) - std::ldexp(1.0, 75), largest,
       "just below half a unit above the largest"},
      {1e39, std::nullopt, "beyond"},
      {-1e39, std::nullopt, "beyond, negative"},
      {1e300, std::nullopt, "far beyond"},
      {std::numeric_limits<double>::infinity(), std::nullopt, "infinite"},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt, "not a number"},
      {1e-39, 0.0f, "below the smallest normal"},
      {-1e-39, 0.0f, "below, no negative zero"},
      {-0.0, 0.0f, "no negative zero"},
      {std::ldexp(1.0, -126) - std::ldexp(1.0, -151), smallest,
       "half a unit of the 24th bit below rounds up to the smallest normal"},
      {std::ldexp(1.0, -126) - std::ldexp(1.0, -150), 0.0f,
       "a whole unit of the 24th bit below stays below"},
      {std::ldexp(1.0, -126), smallest, "the smallest normal"},
      {1e-320, 0.0f, "a subnormal double"},
  };
  for (const StoreCase& c : cases) {
    std::string actual;
    try {
      actual = describe(console::toNumber(c.parsed));
    } catch (const console::RunError& error) {
      actual = error.id() == console::errors::overflow ? "Overflow" : "another error";
    }
    EXPECT_EQ(actual, expectedOutcome(c.stored)) << c.why << ": " << describe(c.parsed);
  }
}

TEST(NumberTest, OverflowIsReportedAtTheCallersLine) {
  // Taken on a different line from the call to multiply, so the test can tell the location handed
  // in from the place of the call itself.
  const console::SourceLocation here = console::SourceLocation::current();
  try {
    console::multiply(largest, largest, here);
    // Reached only if multiply returns, which would otherwise let the test end without checking
    // anything.
    FAIL() << "no Overflow";
  } catch (const console::RunError& error) {
    EXPECT_EQ(error.id(), console::errors::overflow);
    EXPECT_EQ(error.where().line, console::CallSite::of(here).line);
    EXPECT_EQ(error.where().module, console::CallSite::of(here).module);
  }
}

}  // namespace
