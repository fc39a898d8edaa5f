// brainteasers: four arithmetic brain-teasers on a text screen.

#include <cstdlib>
#include <memory>
#include <string>

#include "app/build_settings.h"
#include "app/program.h"
#include "platform/command_line.h"
#include "platform/installed_documents.h"
#include "platform/sound.h"
#include "platform/standard_descriptors.h"
#include "platform/standard_streams.h"
#include "platform/system_clock.h"
#include "platform/terminal.h"

int main(int argc, char* argv[]) {
  platform::prepareStandardDescriptors();
  // Help, the version and a wrong command line end here, before the terminal
  // or the sound device is touched.
  const platform::CommandLine commandLine =
      platform::readCommandLine(argc, argv, std::getenv("NO_COLOR"));
  if (commandLine.action != platform::CommandLineAction::run) {
    // Run from its build tree, the program has no installed list of keys.
    const std::string keysDocument =
        platform::installedDocument(app::buildSettings::documentsFromProgram, "keys.md")
            .value_or("docs/keys.md in the sources");
    return platform::answerCommandLine(commandLine, {app::buildSettings::version, keysDocument});
  }
  // Then the terminal, so that one that cannot show the screen is refused
  // before anything else is touched.
  std::unique_ptr<platform::Terminal> terminal;
  try {
    terminal = platform::openTerminal(platform::TerminalOptions{.colour = commandLine.colour});
  } catch (const platform::UnusableTerminal& unusable) {
    platform::writeErrorLine(unusable.what());
    return 1;
  }
  const console::StandardHandles handles = platform::standardHandles();
  platform::StandardInput standardInput;
  platform::StandardOutput standardOutput;
  platform::SystemClock clock;
  const std::unique_ptr<console::Speaker> speaker = platform::openSpeaker(commandLine.sound);
  return app::runProgram(app::Platform{
      *terminal, *terminal, *terminal, clock, *speaker, standardInput, standardOutput, handles,
      app::buildSettings::moduleName, app::buildSettings::catalogPhoneNumber});
}
