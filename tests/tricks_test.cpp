// The four brain-teasers driven by typed keys on the in-memory console: the
// rows they leave below the menu, where they pause, the cuts of their
// reveals, the checks that refuse an entry, the closing question and the
// overflow of a huge entry.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/line_input.h"
#include "console/run_error.h"
#include "fakes.h"
#include "fixtures/fixtures.h"
#include "tricks/ages_and_ages.h"
#include "tricks/happy_birth_date.h"
#include "tricks/positively_three.h"
#include "tricks/stage.h"
#include "tricks/three_in_a_row.h"

namespace {

using fixtures::Rows;

// The last row the menu leaves; a trick starts two rows below it.
constexpr std::string_view menuEdge = "(the menu ends here)";

class TricksTest : public ::testing::Test {
 public:
  TricksTest() {
    // The screen as the menu leaves it: black on red, the cursor at row 17.
    rig.console.setColor(0, 4, 4);
    rig.console.clearScreen();
    rig.console.placeCursor(16, 1);
    rig.console.printText(menuEdge);
    rig.console.placeCursor(17, 1);
  }

  void positivelyThree(std::string_view keys) { run<tricks::PositivelyThree>(keys); }
  void threeInARow(std::string_view keys) { run<tricks::ThreeInARow>(keys); }
  void agesAndAges(std::string_view keys) { run<tricks::AgesAndAges>(keys); }
  void happyBirthDate(std::string_view keys) { run<tricks::HappyBirthDate>(keys); }
  template <typename Trick>
  void run(std::string_view keys) {
    Trick trick(stage);
    rig.keys.type(keys);
    trick.run();
    EXPECT_TRUE(rig.keys.keys.empty()) << "keys left over after the trick returned";
  }
  // The worked example that the menu key chooses, as the end-to-end tests
  // have it, typed with "n" at the closing question: the rows it leaves.
  template <typename Trick>
  Rows runWorkedExample(std::string_view menuKey) {
    const auto example =
        std::ranges::find(fixtures::workedExamples(), menuKey, &fixtures::TrickSession::key);
    if (example == fixtures::workedExamples().end())
      throw std::logic_error("no such worked example");
    std::string keys;
    for (const fixtures::Answer& answer : example->answers) keys += answer.keys;
    run<Trick>(keys + "n\r");
    Rows rows = example->rows;
    rows.back() += " n";
    return rows;
  }

 protected:
  // The rows below the menu's edge down to the cursor's row (excluded): what
  // the trick wrote, for runs short enough not to scroll the edge away.
  Rows transcript() const {
    int edge = 0;
    for (int row = console::windowTop; row <= console::windowBottom; ++row) {
      if (rig.trimmedRow(row) == menuEdge) edge = row;
    }
    EXPECT_NE(edge, 0) << "the menu's rows were cleared or scrolled away";
    return rowsBetween(edge + 1, rig.console.cursorRow());
  }
  // The count rows above the cursor's row.
  Rows lastRows(int count) const {
    return rowsBetween(rig.console.cursorRow() - count, rig.console.cursorRow());
  }
  Rows rowsBetween(int first, int end) const {
    Rows rows;
    for (int row = first; row < end; ++row) rows.push_back(rig.trimmedRow(row));
    return rows;
  }

  fakes::Rig rig;
  console::LineInput lineInput{rig.console, rig.keyboard};
  // At each pause, the row just ended: the line that the pause follows.
  Rows pausedAfter;
  tricks::Stage stage{rig.console, lineInput, [this] {
                        pausedAfter.push_back(rig.trimmedRow(rig.console.cursorRow() - 1));
                      }};
};

// A row as trimmedRow shows it.
std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string describe(const Rows& rows) {
  std::string text;
  for (const std::string& row : rows) text += "\n  |" + row + "|";
  return text;
}

// --- POSITIVELY THREE -------------------------------------------------------

TEST_F(TricksTest, PositivelyThreeWorkedExample) {
  const Rows expected = runWorkedExample<tricks::PositivelyThree>("1");
  EXPECT_EQ(transcript(), expected) << describe(transcript());
  EXPECT_EQ(pausedAfter, Rows(expected.begin() + 1, expected.begin() + 5));
  EXPECT_EQ(rig.console.cursorColumn(), 1);
}

TEST_F(TricksTest, PositivelyThreeStepsForTheBoundsAndAFraction) {
  struct Case {
    std::string entry;
    std::string times3, plus1, times3Again, plusNumber;
  };
  const Case cases[] = {
      {"1", "3", "4", "12", "13"},
      {"9", "27", "28", "84", "93"},
      {"2.5", "7.5", "8.5", "25.5", "28"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("entry " + c.entry);
    pausedAfter.clear();
    positivelyThree(c.entry + "\rn\r");
    const Rows rows = lastRows(10);
    EXPECT_EQ(rows[1], "let's multiply that by 3: " + c.entry + " x 3 = " + c.times3);
    EXPECT_EQ(rows[2], "let's add 1 to that: " + c.times3 + " + 1 = " + c.plus1);
    EXPECT_EQ(rows[3], "now let's multiply THAT by 3: " + c.plus1 + " x 3 = " + c.times3Again);
    EXPECT_EQ(rows[4], "now add back the original number: " + c.times3Again + " + " + c.entry +
                           " = " + c.plusNumber);
    EXPECT_EQ(rows[6], "You see, the answer will always end with a 3!");
    EXPECT_EQ(rows[7], "Strike off the 3, and what's left is the ORIGINAL number! " + c.entry);
    EXPECT_EQ(pausedAfter.size(), 4u);
  }
}

TEST_F(TricksTest, PositivelyThreeAsksAgainSilentlyOutsideOneToNine) {
  positivelyThree("0\r10\r-3\r9.5\r\r7\rn\r");
  const Rows rows = transcript();
  const Rows expected{
      "Pick a number from 1 to 9 = 0",        "Pick a number from 1 to 9 = 10",
      "Pick a number from 1 to 9 = -3",       "Pick a number from 1 to 9 = 9.5",
      "Pick a number from 1 to 9 =",          "Pick a number from 1 to 9 = 7",
      "let's multiply that by 3: 7 x 3 = 21",
  };
  ASSERT_GE(rows.size(), expected.size()) << describe(rows);
  EXPECT_EQ(Rows(rows.begin(), rows.begin() + 7), expected) << describe(rows);
  EXPECT_EQ(pausedAfter.size(), 4u) << "no pause for a refused entry";
}

// --- THREEE IN A ROW --------------------------------------------------------

TEST_F(TricksTest, ThreeInARowAcceptsWhatLiesExactly198FromItsReversal) {
  struct Case {
    std::string entry;
    std::string reversed;
    std::string subtraction;
  };
  const Case cases[] = {
      {"123", "321", "321 - 123 = 198"},    // the worked example
      {"987", "789", "987 - 789 = 198"},    // the larger number first
      {"193", "391", "391 - 193 = 198"},    // digits not in a row
      {"200", "2", "200 - 2 = 198"},        // "002"
      {"1099", "901", "1099 - 901 = 198"},  // last character, then the 2nd and 1st digits
      {"1109", "911", "1109 - 911 = 198"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("entry " + c.entry);
    pausedAfter.clear();
    threeInARow(c.entry + "\rn\r");
    const Rows expected{
        "pick any three numbers IN A ROW : " + c.entry,
        "now let's reverse the order of the numbers : " + c.reversed,
        "now let's subtract the smaller from the larger : " + c.subtraction,
        "",
        "You see, the answer will always be 198!",
        "",
        "you wanna try another? n",
    };
    EXPECT_EQ(lastRows(7), expected) << describe(lastRows(7));
    EXPECT_EQ(pausedAfter, Rows(expected.begin() + 1, expected.begin() + 3));
  }
}

TEST_F(TricksTest, ThreeInARowRefusesTheRestWithItsMessage) {
  const std::string cases[] = {
      "135",    // 531 is 396 away
      "5",      // " 5" reverses to "55": there is no third character
      "12",     // "221"
      "-123",   // "321", 444 away
      "12.3",   // "321"
      "122.3",  // "321", 198.7 away: close is not enough
      "0",      // "00"
      "",       // an empty entry is 0
  };
  for (const std::string& entry : cases) {
    SCOPED_TRACE("entry '" + entry + "'");
    pausedAfter.clear();
    threeInARow(entry + "\r123\rn\r");
    const Rows rows = lastRows(9);
    EXPECT_EQ(rows[0], trimmed("pick any three numbers IN A ROW : " + entry));
    EXPECT_EQ(rows[1], "three numbers ---IN A ROW--- please.");
    EXPECT_EQ(rows[2], "pick any three numbers IN A ROW : 123");
    EXPECT_EQ(rows[3], "now let's reverse the order of the numbers : 321");
    EXPECT_EQ(pausedAfter.size(), 2u) << "no pause for a refused entry";
  }
}

// --- AGES & AGES ------------------------------------------------------------

TEST_F(TricksTest, AgesAndAgesWorkedExample) {
  const Rows expected = runWorkedExample<tricks::AgesAndAges>("3");
  EXPECT_EQ(transcript(), expected) << describe(transcript());
  EXPECT_EQ(pausedAfter, (Rows{expected[1], expected[2], expected[3], expected[4], expected[7],
                               expected[8], expected[11]}));
}

// Rows of one try by their place in it (0 is the first prompt).
struct RowAt {
  std::size_t index;
  std::string text;
};

TEST_F(TricksTest, AgesAndAgesCutsTheRevealFromTheTotalsText) {
  struct Case {
    std::string age, cents;
    std::vector<RowAt> rows;
  };
  // clang-format off
  const Case cases[] = {
      {"7", "5", {{10, "So, you must be  7 years old!"}, {12, "And you've only got 05 cents in your pocket"}}},
      // Ages of 100 and more lose their last digit to the cut.
      {"100", "42", {{10, "So, you must be 10 years old!"}, {12, "And you've only got 42 cents in your pocket"}}},
      // Cents of 100 and more spill into the age.
      {"35", "150", {{10, "So, you must be 36 years old!"}, {12, "And you've only got 50 cents in your pocket"}}},
      {"10", "42", {{10, "So, you must be 10 years old!"}}},
      {"9", "42", {{10, "So, you must be  9 years old!"}}},
      // A negative step prints right after its text.
      {"1", "0",
       {{4, "and then subtract 365: 350 - 365 =-15"},
        {7, "let's add that to what we've got so far:-15 + 0 =-15"},
        {10, "So, you must be  1 years old!"},
        {12, "And you've only got 00 cents in your pocket"}}},
      {"0", "42", {{10, "So, you must be  4 years old!"}, {12, "And you've only got 42 cents in your pocket"}}},
      // Empty entries are 0; the total " 0" is shorter than the cuts.
      {"", "",
       {{4, "and then subtract 365: 250 - 365 =-115"},
        {10, "So, you must be  0 years old!"},
        {12, "And you've only got  0 cents in your pocket"}}},
      // Totals of eight digits and more are cut in their exponent form.
      {"1E6", "42",
       {{3, "now let's multiply that by 50: 2000005 x 50 = 1.000002E+08"},
        {4, "and then subtract 365: 1.000002E+08 - 365 = 9.999988E+07"},
        {7, "let's add that to what we've got so far: 9.999988E+07 + 42 = 9.999992E+07"},
        {8, "just for fun, let's add another 115: 9.999992E+07 + 115 = 1E+08"},
        {10, "So, you must be 1E years old!"},
        {12, "And you've only got 08 cents in your pocket"}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE("age '" + c.age + "', cents '" + c.cents + "'");
    agesAndAges(c.age + "\r" + c.cents + "\rn\r");
    const Rows rows = lastRows(16);
    for (const RowAt& row : c.rows) EXPECT_EQ(rows[row.index], row.text) << describe(rows);
  }
}

// --- HAPPY BIRTH-DATE -------------------------------------------------------

TEST_F(TricksTest, HappyBirthDateWorkedExample) {
  const Rows expected = runWorkedExample<tricks::HappyBirthDate>("4");
  EXPECT_EQ(transcript(), expected) << describe(transcript());
  EXPECT_EQ(pausedAfter,
            (Rows{expected[1], expected[2], expected[3], expected[6], expected[7], expected[10]}));
}

TEST_F(TricksTest, HappyBirthDateCutsTheRevealFromTheTotalsText) {
  struct Case {
    std::string month, age;
    std::string monthName;  // on a fresh run: empty when no month is found
    std::string ageText;
    std::vector<RowAt> rows;
  };
  const Case cases[] = {
      {"12", "8", "December", "08", {}},
      {"13", "35", "", "35", {}},
      // Ages of 100 and more carry into the month.
      {"7", "105", "August", "05", {}},
      {"10", "35", "October", "35", {}},
      {"9", "35", "September", "35", {}},
      {"0", "35", "March", "35", {}},
      // The fraction is not rounded away; the month comes from the cut.
      {"9.5", "35", "September", "85", {{7, "now let's subtract 250: 1235 - 250 = 985"}}},
      {"", "", "", " 0", {{7, "now let's subtract 250: 250 - 250 = 0"}}},
      // A month value of .5 is no month: it is never rounded.
      {"10", "-999.5", "", ".5", {{7, "now let's subtract 250: 250.5 - 250 = .5"}}},
      // "1E" of " 1E+08" reads as 1.
      {"1E6",
       "35",
       "January",
       "08",
       {{3, "now let's multiply that by 50: 2000005 x 50 = 1.000002E+08"},
        {7, "now let's subtract 250: 1.000003E+08 - 250 = 1E+08"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("month '" + c.month + "', age '" + c.age + "'");
    run<tricks::HappyBirthDate>(c.month + "\r" + c.age + "\rn\r");
    const Rows rows = lastRows(15);
    EXPECT_EQ(rows[9], trimmed("You were born in the month of " + c.monthName)) << describe(rows);
    EXPECT_EQ(rows[11], "and you are " + c.ageText + " years old!") << describe(rows);
    for (const RowAt& row : c.rows) EXPECT_EQ(rows[row.index], row.text) << describe(rows);
  }
}

TEST_F(TricksTest, HappyBirthDateKeepsTheLatestMonthFoundForTheWholeRun) {
  tricks::HappyBirthDate trick(stage);
  const auto monthRow = [this] { return lastRows(15)[9]; };

  // Across tries: 13 names no month and repeats the one found before.
  rig.keys.type("7\r35\ry\r13\r35\rn\r");
  trick.run();
  EXPECT_EQ(monthRow(), "You were born in the month of July");

  // Across visits of the trick from the menu.
  rig.keys.type("12\r8\rn\r");
  trick.run();
  EXPECT_EQ(monthRow(), "You were born in the month of December");
  rig.keys.type("13\r35\rn\r");
  trick.run();
  EXPECT_EQ(monthRow(), "You were born in the month of December");
  EXPECT_TRUE(rig.keys.keys.empty());
}

// --- What every trick shares ------------------------------------------------

struct TrickCase {
  std::string name;
  std::function<void(TricksTest&, std::string_view)> run;
  std::string oneTry;  // the keys of a try up to the closing question
  std::size_t pausesPerTry;
  std::string firstPrompt;
  std::string question;
};

class TricksSharedTest : public TricksTest {
 protected:
  static std::vector<TrickCase> tricks() {
    return {
        {"POSITIVELY THREE", &TricksTest::run<tricks::PositivelyThree>, "7\r", 4,
         "Pick a number from 1 to 9 = ", "you wanna try another? "},
        {"THREEE IN A ROW", &TricksTest::run<tricks::ThreeInARow>, "123\r", 2,
         "pick any three numbers IN A ROW : ", "you wanna try another? "},
        {"AGES & AGES", &TricksTest::run<tricks::AgesAndAges>, "35\r42\r", 7,
         "what is your AGE in years? = ", "you wanna see that again? "},
        {"HAPPY BIRTH-DATE", &TricksTest::run<tricks::HappyBirthDate>, "7\r35\r", 6,
         "give me the NUMBER of the month you were BORN in = ", "you wanna try me again? "},
    };
  }
};

TEST_F(TricksSharedTest, OnlyYOrLowerYRunsAnotherTryAfterAnEmptyLine) {
  for (const TrickCase& trick : tricks()) {
    for (const std::string answer : {"y", "Y"}) {
      SCOPED_TRACE(trick.name + ", answer " + answer);
      pausedAfter.clear();
      trick.run(*this, trick.oneTry + answer + "\r" + trick.oneTry + "n\r");
      EXPECT_EQ(pausedAfter.size(), 2 * trick.pausesPerTry);
      // The first try's question, an empty line, then the second try.
      const Rows rows = rowsBetween(console::windowTop, rig.console.cursorRow());
      const auto asked = std::find(rows.rbegin(), rows.rend(), trick.question + answer);
      ASSERT_NE(asked, rows.rend()) << describe(rows);
      ASSERT_GE(asked - rows.rbegin(), 2) << describe(rows);
      EXPECT_EQ(asked[-1], "");
      EXPECT_EQ(asked[-2].substr(0, trick.firstPrompt.size()), trick.firstPrompt);
      EXPECT_EQ(rows.back(), trick.question + "n");
    }
    for (const std::string answer : {"yes", "YES", "n", ""}) {
      SCOPED_TRACE(trick.name + ", answer '" + answer + "'");
      pausedAfter.clear();
      trick.run(*this, trick.oneTry + answer + "\r");
      EXPECT_EQ(pausedAfter.size(), trick.pausesPerTry) << "one try only";
      EXPECT_EQ(lastRows(1), Rows{trimmed(trick.question + answer)});
    }
  }
}

// The source line of a trick's statement, found by its text in the copy of
// the trick's source the build keeps for the tests.
unsigned lineOf(const std::string& file, std::string_view statement) {
  const std::filesystem::path path = std::filesystem::path(BRAINTEASERS_TEST_DATA_DIR) / file;
  std::ifstream source(path);
  EXPECT_TRUE(source) << "cannot read " << path;
  unsigned found = 0;
  unsigned number = 0;
  for (std::string line; std::getline(source, line);) {
    ++number;
    if (line.find(statement) != std::string::npos) {
      EXPECT_EQ(found, 0u) << "'" << statement << "' appears twice in " << file;
      found = number;
    }
  }
  EXPECT_NE(found, 0u) << "'" << statement << "' not found in " << file;
  return found;
}

TEST_F(TricksTest, AHugeEntryOverflowsAtTheStepThatLeavesTheRangeOfANumber) {
  struct Case {
    std::string trick;
    std::function<void(TricksTest&, std::string_view)> run;
    std::string keys;
    std::string file;
    std::string statement;
    std::size_t pausesBefore;
  };
  const auto ages = &TricksTest::run<tricks::AgesAndAges>;
  const auto birth = &TricksTest::run<tricks::HappyBirthDate>;
  const Case cases[] = {
      {"AGES & AGES", ages, "3E38\r", "ages_and_ages.cpp", "b = console::multiply(a, Number{2})",
       0},
      {"AGES & AGES", ages, "1E37\r", "ages_and_ages.cpp", "d = console::multiply(c, Number{50})",
       2},
      {"AGES & AGES", ages, "1E36\r3E38\r", "ages_and_ages.cpp", "f = console::add(e, k)", 4},
      {"HAPPY BIRTH-DATE", birth, "1E37\r", "happy_birth_date.cpp",
       "d = console::multiply(c, Number{50})", 2},
      {"HAPPY BIRTH-DATE", birth, "2E36\r2E38\r", "happy_birth_date.cpp", "e = console::add(d, y)",
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trick + " with " + c.keys);
    pausedAfter.clear();
    try {
      c.run(*this, c.keys);
      ADD_FAILURE() << "the trick returned";
    } catch (const console::RunError& error) {
      EXPECT_EQ(error.id(), console::errors::overflow);
      EXPECT_EQ(error.where().line, lineOf(c.file, c.statement));
    }
    EXPECT_EQ(pausedAfter.size(), c.pausesBefore);
    rig.keys.keys.clear();
  }
}

}  // namespace
