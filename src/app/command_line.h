#pragma once
// The command line and what the environment says of the run (NO_COLOR, an
// SSH session): what the run is asked to do before it touches the terminal.
// A run without arguments is the plain program, with colour and sound; in
// an SSH session the sound device is another machine's, so the tones are
// silent there unless --sound asks for them.

#include <string>
#include <string_view>

namespace app {

enum class CommandLineAction { run, showHelp, showVersion, misuse };

struct CommandLine {
  CommandLineAction action = CommandLineAction::run;
  bool sound = true;
  bool colour = true;
  std::string problem;  // with misuse: what was wrong, one line
};

// What the environment tells the command line.
struct CommandLineEnvironment {
  // NO_COLOR (nullptr when it is not set; set and not empty, it turns colour
  // off like --no-color).
  const char* noColor = nullptr;
  // Whether the run is in an SSH session (SSH_CONNECTION or SSH_TTY set).
  bool sshSession = false;
};

// NO_COLOR, SSH_CONNECTION and SSH_TTY as the run finds them.
CommandLineEnvironment readCommandLineEnvironment();

// The arguments through getopt_long; of --sound and --no-sound the last
// given counts.
CommandLine readCommandLine(int argc, char* argv[], const CommandLineEnvironment& environment);

// What --help and --version tell of the build.
struct ProgramFacts {
  std::string_view version;
  // The manual page that tells the keys; empty where the platform has none.
  std::string_view manualPage = {};
  std::string_view keysDocument;  // where the list of keys is installed
  // What differs on this platform, a paragraph of its own; empty where
  // nothing does.
  std::string_view platformNotes = {};
};

// For every action but run: writes the help or the version to standard
// output (exit code 0), or the problem and the usage to standard error
// (exit code 2), and gives the exit code.
int answerCommandLine(const CommandLine& commandLine, const ProgramFacts& facts);

// The texts --help and --version print.
std::string usageText(const ProgramFacts& facts);
std::string versionText(const ProgramFacts& facts);

}  // namespace app
