/*
 * Draws the menu, waits for a key and hands control to the chosen trick, then starts over when
 * that trick returns. One table ties each key to its tone and to a slot in the array of tricks, so
 * the loop needs no case per choice. A q in either case leads to quit, which prints the closing
 * text and ends the run instead of returning to the loop.
 */
#include "app/main_menu.h"

#include <string>

#include "console/run_error.h"

namespace app {
namespace {

struct Choice {
  std::string_view key;
  std::int16_t frequencyHz;
  // Index into tricks_, so the order of the callables given to the constructor must match: key "2"
  // holds 1 and runs the second one.
  std::size_t trick;
};

// Every choice sounds for the same duration, in clock ticks.
constexpr console::Number choiceDurationTicks = 9;

constexpr std::array<Choice, 4> choices{{
    {"1", 200, 0},
    {"2", 400, 1},
    {"3", 600, 2},
    {"4", 800, 3},
}};

}  // namespace

void MainMenu::draw() {
  console::Console& c = console_;
  c.hideKeyLabels();
  c.selectTextMode();
  c.setColor(0, 4, 4);
  c.clearScreen();
  c.moveCursor(3, 18);
  c.printText("HEY, WHIZ-KID, HOW ABOUT SOME BRAIN-TEASERS?");
  c.endLine();
  c.endLine();
  c.moveCursor(std::nullopt, 22);
  c.printText("(press key corresponding to choice)");
  c.endLine();
  c.endLine();
  for (std::string_view text :
       {"1) POSITIVELY THREE", "2) THREEE IN A ROW", "3) AGES & AGES", "4) HAPPY BIRTH-DATE"}) {
    c.moveCursor(std::nullopt, 30);
    c.printText(text);
    c.endLine();
  }
  c.endLine();
  c.moveCursor(std::nullopt, 22);
  c.printText("*  *  *  *  *  *  *  *  *  *  *  *  *");
  c.endLine();
  c.endLine();
  c.moveCursor(std::nullopt, 17);
  c.printText("(When you've had enough, press Q to quit.)");
  c.endLine();
  c.endLine();
  c.endLine();
}

void MainMenu::run() {
  // Each visit sets the console up and draws the menu from scratch; a trick
  // that returns brings the next visit.
  for (;;) {
    draw();
    const Choice* chosen = nullptr;
    while (chosen == nullptr) {
      std::string key = keyboard_.pollKey();
      while (key.empty()) {
        keyboard_.idle();
        key = keyboard_.pollKey();
      }
      // A key that matches no entry leaves chosen null, so the outer loop polls again without a
      // redraw or a tone.
      for (const Choice& choice : choices) {
        if (key == choice.key) chosen = &choice;
      }
      if (key == "q" || key == "Q") quit();
    }
    tones_.playTone(chosen->frequencyHz, choiceDurationTicks);
    tricks_[chosen->trick]();
  }
}

void MainMenu::quit() {
  console_.clearScreen();
  console_.printText("Distributed by Brackenford.");
  console_.endLine();
  console_.printText("Call ");
  console_.printText(catalogPhoneNumber_);
  console_.printText(" for a free catalog.");
  console_.endLine();
  console::endProgram();
}

}  // namespace app
