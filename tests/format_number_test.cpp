// The text form of a Number: the worked forms, the carries that change the
// notation, printNumber's blank and fit rule, and a large sample of every
// exponent against an exact reference.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "console/format_number.h"
#include "fakes.h"
#include "number_text_reference.h"

namespace {

using console::Number;

std::string hexBits(Number value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", std::bit_cast<std::uint32_t>(value));
  return text;
}

struct Case {
  Number value;
  const char* text;
};

constexpr Case worked[] = {
    {0.0f, " 0"},
    {3.0f, " 3"},
    {7.0f, " 7"},
    {-365.0f, "-365"},
    {198.0f, " 198"},
    {735.0f, " 735"},
    {3542.0f, " 3542"},
    {0.5f, " .5"},
    {-0.25f, "-.25"},
    {2.5f, " 2.5"},
    {0.05f, " .05"},
    {123.45f, " 123.45"},
    {1.0f / 3.0f, " .3333333"},
    {2.0f / 3.0f, " .6666667"},
    {123456.7f, " 123456.7"},
    {1234567.0f, " 1234567"},
    {1234568.5f, " 1234569"},
    {9999999.0f, " 9999999"},
    {10000000.0f, " 1E+07"},
    {12345678.0f, " 1.234568E+07"},
    {0.0123f, " .0123"},
    {0.1234567f, " .1234567"},
    {0.01234567f, " 1.234567E-02"},
    {0.0000001f, " .0000001"},
    {0.00000015f, " 1.5E-07"},
    {0.00000001f, " 1E-08"},
    {std::numeric_limits<Number>::max(), " 3.402823E+38"},
    // Edge cases: zero of either sign, negative fractions, the smallest
    // normal, and seven 9s with an 8th digit of 5 or more carrying into
    // the next power of ten (and so, at 10^8 and 10^-7, into the other
    // notation).
    {-0.0f, " 0"},
    {-0.5f, "-.5"},
    {1200.0f, " 1200"},
    {1000000.0f, " 1000000"},
    {-1.0f / 3.0f, "-.3333333"},
    {std::numeric_limits<Number>::min(), " 1.175494E-38"},
    {-std::numeric_limits<Number>::min(), "-1.175494E-38"},
    {0.00999999978f, " .01"},
    {9.99999975e-05f, " .0001"},
    {9.99999997e-07f, " .000001"},
    {9.99999994e-09f, " 1E-08"},
    {9.99999984e+16f, " 1E+17"},
    {-9.99999968e+37f, "-1E+38"},
    {99999992.0f, " 9.999999E+07"},
    {1.0e+10f, " 1E+10"},
    {0.001f, " .001"},
};

TEST(FormatNumberTest, WorkedFormsAndTheirPrintedItems) {
  for (const Case& c : worked) {
    const std::string context =
        std::string("value ") + hexBits(c.value) + " expecting \"" + c.text + "\"";
    EXPECT_EQ(console::formatNumber(c.value), c.text) << context;
    EXPECT_EQ(console::numberToText(c.value), c.text) << context;

    fakes::Rig rig;
    console::printNumber(rig.console, c.value);
    const std::string printed = std::string(c.text) + " ";
    EXPECT_EQ(rig.row(1).substr(0, printed.size() + 1), printed + " ") << context;
    EXPECT_EQ(rig.console.cursorColumn(), static_cast<int>(printed.size()) + 1) << context;
  }
}

TEST(FormatNumberTest, NonFiniteValuesHaveAPlainForm) {
  constexpr Number infinity = std::numeric_limits<Number>::infinity();
  EXPECT_EQ(console::formatNumber(infinity), " Inf");
  EXPECT_EQ(console::formatNumber(-infinity), "-Inf");
  EXPECT_EQ(console::formatNumber(std::numeric_limits<Number>::quiet_NaN()), " NaN");
  EXPECT_EQ(console::formatNumber(std::numeric_limits<Number>::denorm_min()), " 0");
}

TEST(FormatNumberTest, PrintedStepReadsAsOneLine) {
  fakes::Rig rig;
  rig.console.printText("let's multiply that by 3:");
  console::printNumber(rig.console, 7.0f);
  rig.console.printText("x 3 =");
  console::printNumber(rig.console, 21.0f);
  const std::string line = "let's multiply that by 3: 7 x 3 = 21 ";
  EXPECT_EQ(rig.row(1).substr(0, line.size()), line);
  EXPECT_EQ(rig.console.cursorColumn(), static_cast<int>(line.size()) + 1)
      << "the cursor stands after the blank of the last number";
}

TEST(FormatNumberTest, PrintedNumberThatDoesNotFitStartsOnTheNextRow) {
  struct FitCase {
    int column;
    int rowOfNumber;
    int columnOfNumber;
    int cursorRowAfter;
    int cursorColumnAfter;
  };
  // " 735 " is five columns: from column 76 it fills the row and leaves the
  // wrap pending; from column 77 only four are left.
  constexpr FitCase cases[] = {{76, 5, 76, 5, 81}, {77, 6, 1, 6, 6}};
  for (const FitCase& c : cases) {
    const std::string context = "cursor at column " + std::to_string(c.column);
    fakes::Rig rig;
    rig.console.moveCursor(5, c.column);
    console::printNumber(rig.console, 735.0f);
    EXPECT_EQ(rig.row(c.rowOfNumber).substr(static_cast<std::size_t>(c.columnOfNumber - 1), 5),
              " 735 ")
        << context;
    EXPECT_EQ(rig.console.cursorRow(), c.cursorRowAfter) << context;
    EXPECT_EQ(rig.console.cursorColumn(), c.cursorColumnAfter) << context;
  }
}

// Every exponent with its smallest, largest and many other significands, and
// the floats around each power of ten and around the halfway points of the
// seventh digit, in both signs.
std::vector<Number> sample() {
  std::vector<Number> values;
  std::uint32_t state = 12345;
  const auto random = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 9;  // 23 bits
  };
  for (std::uint32_t biased = 1; biased <= 254; ++biased) {
    for (std::uint32_t fraction : {0u, 1u, 2u, 0x7FFFFEu, 0x7FFFFFu, 0x400000u}) {
      values.push_back(std::bit_cast<Number>(biased << 23 | fraction));
    }
    for (int i = 0; i < 80; ++i) values.push_back(std::bit_cast<Number>(biased << 23 | random()));
  }
  for (int power = -38; power <= 38; ++power) {
    for (double leading : {1.0, 9.9999995, 1.0000005, 1.2345675, 5.0, 2.5, 9.9999999}) {
      const double target = leading * std::pow(10.0, power);
      if (target > std::numeric_limits<Number>::max()) continue;
      Number value = static_cast<Number>(target);
      for (int i = 0; i < 8; ++i) value = std::nextafter(value, 0.0f);
      for (int i = 0; i < 17; ++i) {
        values.push_back(value);
        value = std::nextafter(value, std::numeric_limits<Number>::max());
      }
    }
  }
  return values;
}

TEST(FormatNumberTest, SampleOfEveryExponentMatchesTheExactExpansion) {
  int mismatches = 0;
  for (Number magnitude : sample()) {
    for (Number value : {magnitude, -magnitude}) {
      const std::string expected = reference::textOf(value);
      const std::string actual = console::formatNumber(value);
      if (actual != expected && ++mismatches <= 10) {
        ADD_FAILURE() << "value " << hexBits(value) << " (" << value << "): got \"" << actual
                      << "\", exact expansion gives \"" << expected << "\"";
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
