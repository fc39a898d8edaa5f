#pragma once
// The Console: the single 80 x 25 colour text screen the program writes to.
//
// Coordinates are 1-based. cursorRow is 1 to 25; cursorColumn is 1 to 81,
// where 81 means the last character went into column 80 and the wrap to the
// next row is pending until the next printable character or line end. The
// text window is rows 1 to 24: line ends and wraps scroll only those rows.
// Row 25 is the function-key label row; it never scrolls. textAttribute is
// always derived from foreground and background. The console writes only to
// its Screen model; present() hands the model to the Display.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "console/clock.h"
#include "console/display.h"
#include "console/screen.h"
#include "console/source_location.h"
#include "console/tone_channel.h"

namespace console {

class Console {
 public:
  Console(Display& display, ToneChannel& tones) : display_(display), tones_(tones) {}

  // The set-up operations of the menu.
  void hideKeyLabels();
  void selectTextMode();
  void setColor(std::optional<int> foreground, std::optional<int> background,
                std::optional<int> border, SourceLocation where = SourceLocation::current());
  void clearScreen();
  void moveCursor(std::optional<int> row, std::optional<int> column,
                  SourceLocation where = SourceLocation::current());

  // Output.
  void putChar(std::uint8_t code);
  void printText(std::string_view text);
  void endLine();
  // A character drawn as its glyph at the cursor, never performed as a
  // control: the printable-character path of putChar for any code.
  void writeGlyph(std::uint8_t code);
  // The console's bell: waits while a tone sounds, then rings.
  void bell();

  // Every wait of the program goes through here: the screen is shown first,
  // so whatever was printed is on show however long the wait lasts.
  template <typename Wait>
  decltype(auto) afterShowing(Wait&& wait) {
    present();
    return std::forward<Wait>(wait)();
  }
  // Lets the time pass on the clock, the display kept current meanwhile.
  void sleepFor(Clock& clock, std::chrono::nanoseconds duration);

  // The function-key label row, switched by the line editor (Ctrl+T).
  void switchKeyLabels();
  bool keyLabelsShown() const { return keyLabelsShown_; }

  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  // Puts the cursor anywhere on the screen (column up to 81) without the
  // argument checks of moveCursor; for the line editor and the run's frame.
  void placeCursor(int row, int column);
  void showCursorMark(CursorShape shape);
  void hideCursorMark();

  std::uint8_t textAttribute() const { return textAttribute_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  int border() const { return border_; }

  const Screen& screen() const { return screen_; }
  // Shows the model on the display (afterShowing does before every wait).
  void present();

 private:
  // The model with the output position where the cursor stands, as shown.
  const Screen& screenToShow();
  void drawKeyLabelRow();

  Display& display_;
  ToneChannel& tones_;
  Screen screen_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  int border_ = 0;
  std::uint8_t textAttribute_ = 0x07;
  bool keyLabelsShown_ = false;
};

}  // namespace console
