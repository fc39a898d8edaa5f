// brainteasers: four arithmetic brain-teasers on a text screen.

#include <array>
#include <cstdlib>

#include "app/main_menu.h"
#include "app/pause.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "console/line_input.h"
#include "console/runtime.h"
#include "console/tone_channel.h"
#include "platform/command_line.h"
#include "platform/sound.h"
#include "platform/standard_descriptors.h"
#include "platform/standard_streams.h"
#include "platform/system_clock.h"
#include "platform/terminal.h"
#include "tricks/ages_and_ages.h"
#include "tricks/happy_birth_date.h"
#include "tricks/positively_three.h"
#include "tricks/three_in_a_row.h"

int main(int argc, char* argv[]) {
  platform::prepareStandardDescriptors();
  // Help, the version and a wrong command line end here, before the terminal
  // or the sound device is touched.
  const platform::CommandLine commandLine =
      platform::readCommandLine(argc, argv, std::getenv("NO_COLOR"));
  if (commandLine.action != platform::CommandLineAction::run) {
    return platform::answerCommandLine(commandLine);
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

  console::ToneChannel tones(clock, *speaker);
  console::Console console(*terminal, tones);
  console::Keyboard keyboard(*terminal, standardInput, handles.inputRedirected, console);
  console::LineInput lineInput(console, keyboard);

  tricks::Stage stage{console, lineInput, [&] { app::pause(console, clock); }};
  tricks::PositivelyThree positivelyThree(stage);
  tricks::ThreeInARow threeInARow(stage);
  tricks::AgesAndAges agesAndAges(stage);
  tricks::HappyBirthDate happyBirthDate(stage);

  app::MainMenu menu(console, keyboard, tones,
                     {[&] { positivelyThree.run(); }, [&] { threeInARow.run(); },
                      [&] { agesAndAges.run(); }, [&] { happyBirthDate.run(); }},
                     app::catalogPhoneNumber());

  console::Runtime runtime(console::RuntimeParts{console, keyboard, tones, clock, standardOutput,
                                                 *terminal, handles, BRAINTEASERS_MODULE_NAME});
  return runtime.run([&] { menu.run(); });
}
