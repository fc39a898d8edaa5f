// brainteasers in a Windows console: the program on the console window, its
// sound device, its clock and its standard streams.

#include <memory>

#include "app/build_settings.h"
#include "app/command_line.h"
#include "app/program.h"
#include "platform/windows/console_window.h"
#include "platform/windows/standard_streams.h"
#include "platform/windows/system_clock.h"
#include "platform/windows/wave_out_speaker.h"

namespace {

constexpr std::string_view windowsNotes =
    "In a Windows console the screen is drawn in the console's cells, with the\n"
    "console's palette set to the VGA colours for the run (with --no-color the\n"
    "console's own colours, its palette untouched) and the console's own cursor;\n"
    "no terminfo is read, and blinking text shows steady. The console keeps some\n"
    "keys for itself: Ctrl+C and Ctrl+Break come only as the break of an answer,\n"
    "and the window may take Alt+Tab, Alt+Enter, Alt+Space, Alt+F4, F11 and the\n"
    "keys of its menus and of text selection.\n";

}  // namespace

int main(int argc, char* argv[]) {
  // Help, the version and a wrong command line end here, before the console
  // or the sound device is touched.
  const app::CommandLine commandLine =
      app::readCommandLine(argc, argv, app::readCommandLineEnvironment());
  if (commandLine.action != app::CommandLineAction::run) {
    // No manual page here: the zip holds the list of keys beside the program.
    return app::answerCommandLine(commandLine, {.version = app::buildSettings::version,
                                                .keysDocument = "keys.md beside brainteasers.exe",
                                                .platformNotes = windowsNotes});
  }
  const console::Redirection redirection = platform::windows::redirection();
  const std::unique_ptr<platform::windows::ConsoleWindow> window =
      platform::windows::openConsoleWindow(platform::windows::ConsoleOptions{
          .colour = commandLine.colour, .keysFromConsole = !redirection.inputRedirected});
  platform::windows::StandardInput standardInput;
  platform::windows::StandardOutput standardOutput;
  platform::windows::SystemClock clock;
  const std::unique_ptr<console::Speaker> speaker =
      platform::windows::openSpeaker(commandLine.sound, clock);
  return app::runProgram(app::Platform{*window, *window, *window, clock, *speaker, standardInput,
                                       standardOutput, redirection, app::buildSettings::moduleName,
                                       app::buildSettings::catalogPhoneNumber});
}
