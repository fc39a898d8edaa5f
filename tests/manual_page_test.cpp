// The man page against the program: the smallest terminal the page states is
// the smallest one the terminal writer draws the screen on.

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "terminal/terminal_writer.h"

namespace {

// The page as a reader sees it (groff's plain text, no hyphenation), with
// every run of blanks and line ends one blank.
std::string renderedManualPage() {
  const std::string command =
      "groff -man -rHY=0 -Tutf8 -P-cbou " BRAINTEASERS_TEST_DATA_DIR "/brainteasers.6 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string page;
  bool blank = false;
  for (int byte; (byte = std::fgetc(pipe)) != EOF;) {
    const bool isBlank = byte == ' ' || byte == '\n';
    if (!isBlank) page += static_cast<char>(byte);
    else if (!blank) page += ' ';
    blank = isBlank;
  }
  pclose(pipe);
  return page;
}

TEST(ManualPageTest, StatesTheSmallestTerminalTheProgramDrawsOn) {
  const std::string page = renderedManualPage();
  std::smatch stated;
  ASSERT_TRUE(
      std::regex_search(page, stated, std::regex("at least ([0-9]+) columns and ([0-9]+) rows")))
      << "the page states no smallest terminal:\n"
      << page;
  const int columns = std::stoi(stated[1]);
  const int rows = std::stoi(stated[2]);

  terminal::TerminalWriter writer({});
  const struct Case {
    terminal::TerminalSize size;
    bool tooSmall;
  } cases[] = {
      {{rows, columns}, false},
      {{rows - 1, columns}, true},
      {{rows, columns - 1}, true},
  };
  for (const Case& c : cases) {
    writer.resize(c.size);
    EXPECT_EQ(writer.tooSmall(), c.tooSmall)
        << "the page states " << columns << " by " << rows << "; the writer on " << c.size.columns
        << " by " << c.size.rows << " says too small: " << writer.tooSmall();
  }
}

}  // namespace
