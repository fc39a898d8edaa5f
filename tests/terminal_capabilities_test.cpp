// What the terminfo entries of the terminals people use say, as the writer
// is told it: cursor addressing, background-colour erase, colours and the
// cursor's shape; and a name without an entry taken as xterm-compatible.

#include "platform/posix/terminfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(TerminalCapabilitiesTest, ComeFromTheTerminfoEntryOfTerm) {
  const struct Case {
    const char* term;
    bool described;
    bool addressable;
    bool backgroundErase;
    int colours;
    bool cursorShape;
  } cases[] = {
      {"xterm-256color", true, true, true, 256, true},
      {"screen", true, true, false, 8, false},
      {"screen-256color", true, true, false, 256, false},
      {"tmux-256color", true, true, false, 256, true},
      {"linux", true, true, true, 8, false},
      {"vt100", true, true, false, 0, false},
      // No cursor addressing at all, or none in ECMA-48 form.
      {"dumb", true, false, false, 0, false},
      {"vt52", true, false, false, 0, false},
      {"", false, false, true, 16, true},
      // No entry: xterm-compatible, 256 colours where the name says so.
      {"no-such-terminal", false, true, true, 16, true},
      {"no-such-terminal-256color", false, true, true, 256, true},
  };
  for (const Case& c : cases) {
    const terminal::TerminalCapabilities found = platform::posix::readTerminalCapabilities(c.term);
    SCOPED_TRACE(std::string("TERM=") + c.term);
    EXPECT_EQ(found.described, c.described);
    EXPECT_EQ(found.addressable, c.addressable);
    if (!c.addressable) continue;
    EXPECT_EQ(found.backgroundErase, c.backgroundErase);
    EXPECT_EQ(found.colours, c.colours);
    EXPECT_EQ(found.cursorShape, c.cursorShape);
  }
}

// No hard-copy entry comes with the base terminfo: one is compiled for the
// test into a directory of its own, which TERMINFO names while it runs.
TEST(TerminalCapabilitiesTest, AHardCopyTerminalCannotPlaceTheCursor) {
  const std::filesystem::path directory = std::filesystem::temp_directory_path() /
                                          ("brainteasers_terminfo_" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  const std::filesystem::path source = directory / "teletype.src";
  std::ofstream(source) << "teletype-test|hard-copy printing terminal,\n"
                           "\tam, hc, os,\n\tcols#72,\n\tbel=^G, cr=\\r, cud1=\\n,\n";
  const std::string compile =
      "tic -o '" + directory.string() + "' '" + source.string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(compile.c_str()), 0) << compile;

  ::setenv("TERMINFO", directory.c_str(), 1);
  const terminal::TerminalCapabilities found =
      platform::posix::readTerminalCapabilities("teletype-test");
  ::unsetenv("TERMINFO");
  std::filesystem::remove_all(directory);
  EXPECT_TRUE(found.described);
  EXPECT_FALSE(found.addressable);
}

}  // namespace
