// The real binary's command line: help and the version on standard output,
// a wrong command line told on standard error before the terminal is
// touched, and a run without colour that shows every character in place.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "screens.h"
#include "temporary_file.h"

namespace e2e {
namespace {

struct Ended {
  ExitStatus status;
  std::string terminal;  // what reached the terminal (standard error)
  std::string output;    // standard output, redirected to a file
};

// Runs the program with the arguments to its end, standard output going
// to a file.
Ended runToTheEnd(const std::vector<std::string>& arguments) {
  TemporaryFile output("");
  Options options;
  options.standardOutputFile = output.path();
  std::vector<std::string> argv{BRAINTEASERS_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Session session(argv, options);
  const std::optional<ExitStatus> status = session.waitForExit();
  EXPECT_TRUE(status) << arguments[0] << ": still running";
  EXPECT_EQ(session.terminalSettings().c_lflag, session.initialSettings().c_lflag) << arguments[0];
  return {status.value_or(ExitStatus{}), session.output(), output.contents()};
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputAndEndWithZero) {
  const Ended help = runToTheEnd({"--help"});
  EXPECT_TRUE(help.status.exited && help.status.code == 0) << "--help ended with " << help.status.code;
  EXPECT_EQ(help.output.rfind("Usage: brainteasers [OPTION]...\n", 0), 0u) << help.output;
  for (const char* option :
       {"--sound", "--no-sound", "SSH_CONNECTION", "--no-color", "NO_COLOR", "--help", "--version", "130"}) {
    EXPECT_NE(help.output.find(option), std::string::npos) << "the help lacks " << option;
  }
  EXPECT_EQ(help.terminal, "");

  const Ended version = runToTheEnd({"--version"});
  EXPECT_TRUE(version.status.exited && version.status.code == 0);
  EXPECT_EQ(version.output, "brainteasers " BRAINTEASERS_VERSION "\n");
  EXPECT_EQ(version.terminal, "");
}

TEST(CommandLine, AWrongOneShowsTheUsageOnStandardErrorAndEndsWithTwoLeavingTheTerminalAlone) {
  const struct Case {
    std::vector<std::string> arguments;
    std::string firstLine;
  } cases[] = {
      {{"--colour"}, "brainteasers: unknown option '--colour'"},
      {{"4"}, "brainteasers: unexpected argument '4'"},
      {{"--no-sound", "-x"}, "brainteasers: unknown option '-x'"},
  };
  for (const Case& c : cases) {
    const Ended ended = runToTheEnd(c.arguments);
    EXPECT_TRUE(ended.status.exited) << c.firstLine;
    EXPECT_EQ(ended.status.code, 2) << c.firstLine;
    EXPECT_EQ(ended.output, "") << c.firstLine;
    // The terminal turns each line feed into CR LF.
    EXPECT_EQ(ended.terminal.rfind(c.firstLine + "\r\nUsage: brainteasers [OPTION]...\r\n", 0), 0u) << ended.terminal;
    EXPECT_EQ(ended.terminal.find('\x1b'), std::string::npos)
        << c.firstLine << ": a control sequence reached the terminal";
  }
}

TEST(CommandLine, WithoutColourTheMenuShowsInTheTerminalsColours) {
  const struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    Colours colours;
  } cases[] = {
      {"--no-color", {"--no-color"}, {}, Colours::terminalDefault},
      {"NO_COLOR=1", {}, {"NO_COLOR=1"}, Colours::terminalDefault},
      {"NO_COLOR empty", {}, {"NO_COLOR="}, Colours::blackOnRed},
  };
  for (const Case& c : cases) {
    Options options;
    options.environment = c.environment;
    std::vector<std::string> argv{BRAINTEASERS_BINARY};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    Session session(argv, options);
    EXPECT_TRUE(waitForScreen(session, menuTexts(), 5s, c.colours))
        << c.name << ": " << describe(differences(session, menuTexts(), c.colours));
    session.type("q");
    EXPECT_TRUE(waitForScreen(session, quitTexts(), 5s, c.colours))
        << c.name << ": " << describe(differences(session, quitTexts(), c.colours));
    const std::optional<ExitStatus> status = session.waitForExit();
    EXPECT_TRUE(status && status->exited && status->code == 0) << c.name;
  }
}

}  // namespace
}  // namespace e2e
