#include "platform/web/page_terminal.h"

#include <algorithm>
#include <chrono>

#include "platform/web/page_bridge.h"
#include "terminal/terminal_colours.h"

namespace platform::web {
namespace {

unsigned packed(terminal::Rgb colour) {
  return (unsigned{colour.red} << 16) | (unsigned{colour.green} << 8) | unsigned{colour.blue};
}

}  // namespace

// The emulator's 16 colours are the PC's, so the writer names them by number:
// 24-bit colours would put a style attribute on every cell, which a strict
// Content-Security-Policy refuses, leaving the cells uncoloured. Terminal
// colour n is the PC colour with red and blue swapped (terminal 1 is red,
// PC 1 blue).
PageTerminal::PageTerminal() : writer_({terminal::ColourMode::ansi16, true, true}) {
  constexpr int pcColourOfTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  unsigned palette[16] = {};
  for (int bright = 0; bright < 2; ++bright) {
    for (int n = 0; n < 8; ++n) {
      palette[bright * 8 + n] =
          packed(terminal::vgaColour(bright * 8 + pcColourOfTerminalColour[n]));
    }
  }
  setTerminalPalette(palette);
}

void PageTerminal::present(const console::Screen& screen) {
  if (screen.border() != shownBorder_) {
    shownBorder_ = screen.border();
    showBorderColour(packed(terminal::vgaColour(shownBorder_)));
  }
  writeToPage(writer_.frame(screen));
}

// The model goes on show first, so the bell sounds with what it belongs to.
void PageTerminal::ringBell(const console::Screen& screen) {
  present(screen);
  soundBell();
}

void PageTerminal::readTyped() {
  char bytes[256];
  for (;;) {
    const std::size_t count = takeTypedBytes(bytes, sizeof bytes);
    if (count == 0) return;
    decoder_.feed(std::string_view(bytes, count), monotonicTime());
  }
}

std::optional<console::KeyEvent> PageTerminal::takeKey() {
  readTyped();
  decoder_.expire(monotonicTime());
  return decoder_.take();
}

std::size_t PageTerminal::takeText(std::span<char> into) {
  readTyped();
  return decoder_.takeText(into);
}

void PageTerminal::awaitKey() {
  int timeoutMilliseconds = -1;
  if (const std::optional<std::chrono::nanoseconds> deadline = decoder_.deadline()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - monotonicTime());
    timeoutMilliseconds =
        static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
  }
  awaitTyping(timeoutMilliseconds);
}

void PageTerminal::discardTypeAhead() {
  readTyped();
  decoder_.clear();
}

}  // namespace platform::web
