// The README's pictures drawn from a small shell program's screen: one
// rectangle per run of a background, one text per run of a colour, and the
// cursor.

#include "tools/screen_svg.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

TEST(ScreenSvg, DrawsRunsOfCellsAndTheCursor) {
  Options options;
  options.rows = 2;
  options.columns = 7;
  Session session({"/bin/sh", "-c", "printf '\\033[30;41mA&< B\\033[34mC\\033[m'"}, options);
  ASSERT_TRUE(session.waitForExit().has_value());
  const std::string svg = screenSvg(session);
  for (const char* part : {
           "width=\"70\" height=\"40\"",
           "<rect x=\"0\" y=\"0\" width=\"60\" height=\"20\" fill=\"#AA0000\"/>",
           "<rect x=\"60\" y=\"0\" width=\"10\" height=\"20\" fill=\"#000000\"/>",
           "<rect x=\"0\" y=\"20\" width=\"70\" height=\"20\" fill=\"#000000\"/>",
           // A blank joins the run of its neighbours; a new colour starts one.
           "<text x=\"0 10 20 30 40\" y=\"15\" fill=\"#000000\">A&amp;&lt; B</text>",
           "<text x=\"50\" y=\"15\" fill=\"#0000AA\">C</text>",
           // The block cursor after the text, in the default foreground.
           "<rect x=\"60\" y=\"0\" width=\"10\" height=\"20\" fill=\"#AAAAAA\"/>",
       }) {
    EXPECT_NE(svg.find(part), std::string::npos) << part << " not in\n" << svg;
  }
}

}  // namespace
}  // namespace e2e
