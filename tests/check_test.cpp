// The invariant checks: where the build has them, a broken invariant stops
// the run at once with where and what; elsewhere they cost nothing, not even
// the condition.

#include "console/check.h"

#include <gtest/gtest.h>

#include "console/screen.h"
#include "terminal/terminal_writer.h"

namespace {

#ifdef BRAINTEASERS_ASSERTIONS

TEST(CheckDeathTest, ABrokenInvariantSaysWhereAndWhatAndAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int rows = 25;
  EXPECT_DEATH(BRAINTEASERS_ASSERT(rows == 24),
               "check_test\\.cpp:[0-9]+: invariant broken: rows == 24");
}

// The model files' invariants, each broken once.
TEST(CheckDeathTest, TheModelRefusesWhatItsInvariantsRuleOut) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  console::Screen screen;
  EXPECT_DEATH(screen.setCell(26, 1, {}), "invariant broken");
  EXPECT_DEATH(screen.setCursorMark({true, 1, 81, console::CursorShape::thinUnderline}),
               "invariant broken");
  // A change the model did not record as damage would never be drawn.
  terminal::TerminalWriter writer({});
  writer.frame(screen);
  console::Screen changed = screen;
  changed.setCell(3, 3, {'x', 0x07});
  changed.clearDamage();
  EXPECT_DEATH(writer.frame(changed), "wantedOutside");
}

#else

TEST(CheckTest, WithoutTheChecksTheConditionIsNotEvaluated) {
  int evaluations = 0;
  BRAINTEASERS_ASSERT(++evaluations == 0);
  EXPECT_EQ(evaluations, 0);
}

#endif

}  // namespace
