#pragma once
// The page's terminal emulator as the console's display and key source.
//
// The emulator is one more xterm-compatible terminal of exactly 80 x 25
// cells whose 16 colours are the PC's: the program's own terminal writer
// draws on it and its own key decoder reads what it sends for each key
// press. The page around the emulator shows the border colour.

#include <chrono>
#include <cstddef>
#include <span>

#include "console/clock.h"
#include "console/display.h"
#include "console/display_hand_over.h"
#include "console/key_source.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_writer.h"

namespace platform::web {

class PageTerminal final : public console::Display,
                           public console::KeySource,
                           public console::DisplayHandOver {
 public:
  // Gives the emulator the VGA colours as its palette.
  PageTerminal();

  void present(const console::Screen& screen) override;
  void ringBell(const console::Screen& screen) override;
  // The page scales the emulator to its window by itself: nothing needs
  // drawing again while the program sleeps.
  void sleepFor(console::Clock& clock, std::chrono::nanoseconds duration) override {
    clock.sleepFor(duration);
  }

  std::optional<console::KeyEvent> takeKey() override;
  std::size_t takeText(std::span<char> into) override;
  void awaitKey() override;
  void discardTypeAhead() override;

  // A page has no modes to take or give back: the final screen stays.
  void takeDisplay() override {}
  void handDisplayBack(const console::Screen& finalScreen) override { present(finalScreen); }

 private:
  void readTyped();

  terminal::TerminalWriter writer_;
  terminal::KeyDecoder decoder_;
  int shownBorder_ = -1;  // the PC colour the page shows around the emulator
};

}  // namespace platform::web
