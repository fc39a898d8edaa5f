/*
 * Builds the program from the inside out: tone channel, console, keyboard and line input first,
 * then the four tricks on one shared stage, then the menu that starts them. Each object refers to
 * ones made before it, so the order of the declarations matters.
 */
#include "app/program.h"

#include "app/main_menu.h"
#include "app/pause.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "console/line_input.h"
#include "console/tone_channel.h"
#include "tricks/ages_and_ages.h"
#include "tricks/happy_birth_date.h"
#include "tricks/positively_three.h"
#include "tricks/three_in_a_row.h"

namespace app {

int runProgram(const Platform& platform) {
  console::ToneChannel tones(platform.clock, platform.speaker);
  console::Console console(platform.display, tones);
  console::Keyboard keyboard(platform.keys, platform.standardInput,
                             platform.redirection.inputRedirected, console);
  console::LineInput lineInput(console, keyboard);

  // The tricks share this one stage; its pause is a closure, so they can wait without being handed
  // the clock.
  tricks::Stage stage{console, lineInput, [&] { app::pause(console, platform.clock); }};
  tricks::PositivelyThree positivelyThree(stage);
  tricks::ThreeInARow threeInARow(stage);
  tricks::AgesAndAges agesAndAges(stage);
  tricks::HappyBirthDate happyBirthDate(stage);

  // The closures refer to the locals above, which outlive the menu.
  MainMenu menu(console, keyboard, tones,
                {[&] { positivelyThree.run(); }, [&] { threeInARow.run(); },
                 [&] { agesAndAges.run(); }, [&] { happyBirthDate.run(); }},
                platform.catalogPhoneNumber);

  console::Runtime runtime(console::RuntimeParts{console, keyboard, tones, platform.clock,
                                                 platform.standardOutput, platform.handOver,
                                                 platform.redirection, platform.moduleName});
  // menu.run() never returns, so the exit code comes from the runtime alone.
  return runtime.run([&] { menu.run(); });
}

}  // namespace app
