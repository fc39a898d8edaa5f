#pragma once
// The main menu: the hub of the program's flow.

#include <array>
#include <functional>
#include <string_view>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/tone_channel.h"

namespace app {

class MainMenu {
 public:
  using Trick = std::function<void()>;

  MainMenu(console::Console& console, console::Keyboard& keyboard, console::ToneChannel& tones,
           std::array<Trick, 4> tricks, std::string_view catalogPhoneNumber)
      : console_(console), keyboard_(keyboard), tones_(tones), tricks_(std::move(tricks)),
        catalogPhoneNumber_(catalogPhoneNumber) {}

  // Never returns: the run ends through endProgram after "q" or "Q" (or
  // through any other end of the run inside a trick).
  [[noreturn]] void run();

 private:
  void draw();
  [[noreturn]] void quit();

  console::Console& console_;
  console::Keyboard& keyboard_;
  console::ToneChannel& tones_;
  std::array<Trick, 4> tricks_;
  std::string_view catalogPhoneNumber_;
};

}  // namespace app
