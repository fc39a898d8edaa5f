/*
 * Turns the arguments and three environment variables into one CommandLine value, and answers the
 * runs that end with a printed text. The environment sets the starting values for colour and
 * sound, then the options overwrite them from left to right. Any wrong argument ends the reading
 * and gives a misuse result instead. The answering step prints the help, the version or the
 * problem, and its return value is the exit code.
 */
#include "app/command_line.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>

namespace app {
namespace {

// Starts at 1 and stays below the printable characters, so optopt can tell a long option's value
// (1 to 5) from an unknown letter, and 0 stays free for an unknown long name.
enum Option : int { sound = 1, noSound, noColour, help, version };

// With a null flag pointer getopt_long returns the last field of the entry, which the switch below
// relies on. The all-zero entry ends the table.
constexpr option longOptions[] = {
    {"sound", no_argument, nullptr, Option::sound},
    {"no-sound", no_argument, nullptr, Option::noSound},
    {"no-color", no_argument, nullptr, Option::noColour},
    {"help", no_argument, nullptr, Option::help},
    {"version", no_argument, nullptr, Option::version},
    {nullptr, 0, nullptr, 0},
};

// Builds a fresh CommandLine, so whatever the earlier options set is dropped.
CommandLine misuse(std::string problem) {
  CommandLine commandLine;
  commandLine.action = CommandLineAction::misuse;
  commandLine.problem = std::move(problem);
  return commandLine;
}

}  // namespace

// noColor points into the environment itself and is no copy, so it must be read before the
// variable is changed.
CommandLineEnvironment readCommandLineEnvironment() {
  return {
      .noColor = std::getenv("NO_COLOR"),
      .sshSession = std::getenv("SSH_CONNECTION") != nullptr || std::getenv("SSH_TTY") != nullptr};
}

CommandLine readCommandLine(int argc, char* argv[], const CommandLineEnvironment& environment) {
  CommandLine commandLine;
  commandLine.colour = environment.noColor == nullptr || *environment.noColor == '\0';
  commandLine.sound = !environment.sshSession;
  // The messages are the program's own, below; 0 also starts getopt afresh.
  opterr = 0;
  optind = 0;
  // "+": stop at the first argument that is no option, which is a stray one.
  for (int found; (found = getopt_long(argc, argv, "+", longOptions, nullptr)) != -1;) {
    // getopt_long also takes unambiguous abbreviations: "--no-s" arrives here as noSound, while
    // "--no" fits two names and goes to default. Of --help and --version the last given counts.
    switch (found) {
      case Option::sound: commandLine.sound = true; break;
      case Option::noSound: commandLine.sound = false; break;
      case Option::noColour: commandLine.colour = false; break;
      case Option::help: commandLine.action = CommandLineAction::showHelp; break;
      case Option::version: commandLine.action = CommandLineAction::showVersion; break;
      // "-x" gives optopt 120 and is named by its letter, because within "-xy" optind has not yet
      // moved past the argument. "--sound=1" gives optopt 1 and is quoted whole from argv.
      default:
        // optopt: the unknown letter, or the value of a long option
        // given an argument it does not take, or 0 for an unknown one.
        return misuse(optopt > Option::version
                          ? std::string("unknown option '-") + static_cast<char>(optopt) + "'"
                          : std::string("unknown option '") + argv[optind - 1] + "'");
    }
  }
  // Reached with "--help extra" too: the stray argument turns the request for help into misuse.
  if (optind < argc) return misuse(std::string("unexpected argument '") + argv[optind] + "'");
  return commandLine;
}

std::string usageText(const ProgramFacts& facts) {
  return "Usage: brainteasers [OPTION]...\n"
         "Four arithmetic brain-teasers on an 80 x 25 text screen: at the menu, 1 to 4\n"
         "start one, Q quits.\n"
         "\n"
         "  --sound      play the tones, also in an SSH session\n"
         "  --no-sound   play the tones silently, keeping their timing\n"
         "  --no-color   draw in the terminal's own colours (as does NO_COLOR)\n"
         "  --help       show this help and exit\n"
         "  --version    show the version and exit\n"
         "\n"
         "In an SSH session (SSH_CONNECTION or SSH_TTY set) the sound device is the\n"
         "remote machine's, so the tones are silent there, timing kept, unless --sound\n"
         "is given.\n"
         "\n"
         "Exit status: 0 after Q or when redirected input ends at the menu, 1 after a\n"
         "run-time error, 2 for a wrong command line, 130 after Ctrl+C while an answer\n"
         "is typed.\n"
         "\n" +
         std::string(facts.platformNotes) + (facts.platformNotes.empty() ? "" : "\n") +
         "The keys: " +
         (facts.manualPage.empty() ? std::string() : std::string(facts.manualPage) + " and ") +
         std::string(facts.keysDocument) + ".\n";
}

std::string versionText(const ProgramFacts& facts) {
  return "brainteasers " + std::string(facts.version) + "\n";
}

int answerCommandLine(const CommandLine& commandLine, const ProgramFacts& facts) {
  switch (commandLine.action) {
    case CommandLineAction::showHelp: std::fputs(usageText(facts).c_str(), stdout); break;
    case CommandLineAction::showVersion: std::fputs(versionText(facts).c_str(), stdout); break;
    case CommandLineAction::misuse:
      std::fprintf(stderr, "brainteasers: %s\n%s", commandLine.problem.c_str(),
                   usageText(facts).c_str());
      // Returns before the check below, which concerns standard output only.
      return 2;
    case CommandLineAction::run: break;
  }
  // A full disk or a closed standard output is a failure too.
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}

}  // namespace app
