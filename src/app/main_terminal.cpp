// brainteasers in a terminal: the program on a POSIX terminal, its sound
// device, its clock and its standard streams.

#include <memory>
#include <string>

#include "app/build_settings.h"
#include "app/command_line.h"
#include "app/program.h"
#include "platform/posix/installed_documents.h"
#include "platform/posix/speaker.h"
#include "platform/posix/standard_streams.h"
#include "platform/posix/system_clock.h"
#include "platform/posix/terminal.h"
#include "platform/posix/terminal_signals.h"

int main(int argc, char* argv[]) {
  // Signals a parent left blocked would never reach the handlers.
  platform::posix::takeHandledSignals();
  platform::posix::prepareStandardStreams();
  // Help, the version and a wrong command line end here, before the terminal
  // or the sound device is touched.
  const app::CommandLine commandLine =
      app::readCommandLine(argc, argv, app::readCommandLineEnvironment());
  if (commandLine.action != app::CommandLineAction::run) {
    // Run from its build tree, the program has no installed list of keys.
    const std::string keysDocument =
        platform::posix::installedDocument(app::buildSettings::documentsFromProgram, "keys.md")
            .value_or("docs/keys.md in the sources");
    return app::answerCommandLine(commandLine, {.version = app::buildSettings::version,
                                                .manualPage = "brainteasers(6)",
                                                .keysDocument = keysDocument});
  }
  // Then the terminal, so that one that cannot show the screen is refused
  // before anything else is touched.
  std::unique_ptr<platform::posix::Terminal> terminal;
  try {
    terminal = platform::posix::openTerminal(
        platform::posix::TerminalOptions{.colour = commandLine.colour});
  } catch (const platform::posix::StartUpFailure& failure) {
    platform::posix::writeErrorLine(failure.what());
    return 1;
  }
  const console::Redirection redirection = platform::posix::redirection();
  platform::posix::StandardInput standardInput;
  platform::posix::StandardOutput standardOutput;
  platform::posix::SystemClock clock;
  const std::unique_ptr<console::Speaker> speaker =
      platform::posix::openSpeaker(commandLine.sound, clock);
  return app::runProgram(app::Platform{
      *terminal, *terminal, *terminal, clock, *speaker, standardInput, standardOutput, redirection,
      app::buildSettings::moduleName, app::buildSettings::catalogPhoneNumber});
}
