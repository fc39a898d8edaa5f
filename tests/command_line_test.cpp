// The command line and NO_COLOR: which action they ask for, which opt-outs
// they turn on, and what a wrong one is told. The help's last line names
// where the keys are told on the platform.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::CommandLineAction;

// Calls readCommandLine the way main would. The arguments come by value because argv points into
// the strings' own storage and needs it writable; they must stay in place until the call returns.
app::CommandLine read(std::vector<std::string> arguments, const char* noColor = nullptr,
                      bool sshSession = false) {
  // The program's name takes slot 0, as in a real argv. It goes in before any pointer is taken,
  // since an insertion moves the strings.
  arguments.insert(arguments.begin(), "brainteasers");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  // The closing null pointer is not counted: for {"--help"} argc is 2 while argv holds three
  // pointers.
  argv.push_back(nullptr);
  return app::readCommandLine(static_cast<int>(arguments.size()), argv.data(),
                              {.noColor = noColor, .sshSession = sshSession});
}

// The rows with --help and --version show that the opt-outs are reported whatever the action is:
// "--no-sound --version" asks for the version and still reads as silent.
TEST(CommandLineTest, OptionsAndNoColorChooseTheActionAndTheOptOuts) {
  const struct Case {
    std::vector<std::string> arguments;
    const char* noColor;
    CommandLineAction action;
    bool sound;
    bool colour;
  } cases[] = {
      {{}, nullptr, CommandLineAction::run, true, true},
      {{"--no-sound"}, nullptr, CommandLineAction::run, false, true},
      {{"--no-color"}, nullptr, CommandLineAction::run, true, false},
      {{"--no-color", "--no-sound"}, nullptr, CommandLineAction::run, false, false},
      {{"--no-so"}, nullptr, CommandLineAction::run, false, true},  // getopt's abbreviation
      {{"--"}, nullptr, CommandLineAction::run, true, true},
      // NO_COLOR counts when it is set and not empty, whatever its value.
      {{}, "1", CommandLineAction::run, true, false},
      {{}, "0", CommandLineAction::run, true, false},
      {{}, "", CommandLineAction::run, true, true},
      {{"--help"}, nullptr, CommandLineAction::showHelp, true, true},
      {{"--version"}, nullptr, CommandLineAction::showVersion, true, true},
      {{"--no-sound", "--version"}, nullptr, CommandLineAction::showVersion, false, true},
  };
  for (const Case& c : cases) {
    std::string context;
    for (const std::string& argument : c.arguments) context += " " + argument;
    SCOPED_TRACE("arguments:" + context + ", NO_COLOR " + (c.noColor ? c.noColor : "unset"));
    const app::CommandLine commandLine = read(c.arguments, c.noColor);
    EXPECT_EQ(commandLine.action, c.action);
    EXPECT_EQ(commandLine.sound, c.sound);
    EXPECT_EQ(commandLine.colour, c.colour);
    // A problem text belongs to misuse alone; in these accepted cases it stays empty.
    EXPECT_EQ(commandLine.problem, "");
  }
}

// The session only changes the default. An explicit option decides both in a session and locally,
// and of two contradicting ones the later wins, so "--sound --no-sound" is silent.
TEST(CommandLineTest, InAnSshSessionTheTonesAreSilentUnlessSoundIsAskedFor) {
  const struct Case {
    std::vector<std::string> arguments;
    bool sshSession;
    bool sound;
  } cases[] = {
      {{}, true, false},
      {{"--sound"}, true, true},
      {{"--sound"}, false, true},
      {{"--sound", "--no-sound"}, true, false},  // the last one counts
      {{"--no-sound", "--sound"}, false, true},
      {{"--so"}, true, true},  // getopt's abbreviation
  };
  for (const Case& c : cases) {
    std::string context;
    for (const std::string& argument : c.arguments) context += " " + argument;
    SCOPED_TRACE("arguments:" + context + (c.sshSession ? ", in an SSH session" : ", local"));
    const app::CommandLine commandLine = read(c.arguments, nullptr, c.sshSession);
    EXPECT_EQ(commandLine.action, CommandLineAction::run);
    EXPECT_EQ(commandLine.sound, c.sound);
  }
}

// Misuse takes precedence over an action already asked for: "--help extra" is refused, not
// answered with the help. An argument that is no option is reported even when a valid option
// follows it, and after "--" even "--help" counts as such an argument.
TEST(CommandLineTest, AnUnknownOptionOrAStrayArgumentIsMisuseNamingIt) {
  const struct Case {
    std::vector<std::string> arguments;
    std::string problem;
  } cases[] = {
      {{"--colour"}, "unknown option '--colour'"},
      {{"-h"}, "unknown option '-h'"},
      {{"-"}, "unexpected argument '-'"},
      {{"--help=all"}, "unknown option '--help=all'"},
      {{"--no"}, "unknown option '--no'"},  // --no-sound or --no-color
      {{"play"}, "unexpected argument 'play'"},
      {{"--no-sound", "play", "--help"}, "unexpected argument 'play'"},
      {{"--", "--help"}, "unexpected argument '--help'"},
      {{"--help", "extra"}, "unexpected argument 'extra'"},
  };
  for (const Case& c : cases) {
    std::string context;
    for (const std::string& argument : c.arguments) context += " " + argument;
    SCOPED_TRACE("arguments:" + context);
    const app::CommandLine commandLine = read(c.arguments);
    EXPECT_EQ(commandLine.action, CommandLineAction::misuse);
    EXPECT_EQ(commandLine.problem, c.problem);
  }
}

// The second case leaves manualPage out, and the sentence then names the document alone, without
// the "and".
TEST(CommandLineTest, TheHelpNamesTheManualPageOnlyWhereThereIsOne) {
  const struct Case {
    app::ProgramFacts facts;
    std::string lastLine;
  } cases[] = {
      {{.version = "1", .manualPage = "brainteasers(6)", .keysDocument = "/usr/share/keys.md"},
       "The keys: brainteasers(6) and /usr/share/keys.md.\n"},
      {{.version = "1", .keysDocument = "keys.md beside brainteasers.exe", .platformNotes = "N\n"},
       "The keys: keys.md beside brainteasers.exe.\n"},
  };
  for (const Case& c : cases) {
    const std::string help = app::usageText(c.facts);
    // The search starts at the character before the final line feed, so it finds the line feed
    // that ends the line before the last; adding 1 gives the start of the last line. Without an
    // earlier line feed, npos + 1 is 0 and the whole text is compared.
    const std::size_t lastLine = help.rfind('\n', help.size() - 2) + 1;
    EXPECT_EQ(help.substr(lastLine), c.lastLine) << help;
  }
}

}  // namespace
