#pragma once
// Turns the screen model into the bytes for an xterm-compatible (ECMA-48)
// terminal. The writer keeps a shadow of what the terminal shows and sends
// only what changed, one frame per call; it never reads from the terminal
// and holds no file descriptor.
//
// Terminal coordinates count from 1 like the model's. The model's 80 x 25
// cells sit at the top left; on a larger terminal every cell right of
// column 80 and below row 25 shows the border colour. On a smaller one the
// writer shows a notice asking for 80 x 25 instead and draws the model
// again, exactly, once the terminal is large enough. A scroll of the model's
// text window is replayed as a scroll of rows 1 to 24 (the terminal is
// taken to erase with the current background). Every cell goes out as its
// code page 437 glyph in UTF-8, so no content can act as a control. The
// cursor is hidden except while the model shows its cursor mark, and then
// stands on the mark's cell, blinking as the PC's does: an underline for
// the thin underline, a block for the lower half of the cell.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "platform/cursor_moves.h"
#include "platform/frame_planner.h"
#include "platform/terminal_colours.h"
#include "platform/terminal_pen.h"

namespace platform {

struct TerminalSize {
  int rows = console::screenRows;
  int columns = console::screenColumns;
  bool operator==(const TerminalSize&) const = default;
};

class TerminalWriter {
 public:
  // TERM and COLORTERM choose the colours (see colourModeFor); without
  // colour the terminal's own colours show.
  TerminalWriter(std::string_view term, std::string_view colorTerm, bool colour = true);

  ColourMode colourMode() const { return mode_; }

  // A change of the terminal's size redraws everything.
  void resize(TerminalSize size);
  // The terminal shows something the writer does not know (another program
  // had it): the next frame redraws everything.
  void invalidate();

  // The bytes that make the terminal show the screen; empty when it does.
  std::string frame(const console::Screen& screen);

  // The bytes for the end of the run: default rendition, scroll margins and
  // cursor shape, the cursor shown and standing where the program's output
  // stands, so the shell carries on below the last screen. Empty while
  // nothing has been drawn.
  std::string restore(const console::Screen& screen) const;

 private:
  bool fits() const;
  std::string noticeFrame();
  // Candidates for the body of a frame, each from the shadow as it stands.
  Plan planFromShadow(const ShownCells& target, std::optional<CursorPosition> finalCursor);
  Plan planAfterClear(const ShownCells& target, std::uint8_t border,
                      std::optional<CursorPosition> finalCursor);
  Plan planAfterScroll(const ShownCells& target, std::uint64_t scrolls,
                       std::uint8_t blankBackground, std::optional<CursorPosition> finalCursor);
  PlanSettings settings(std::uint8_t border) const;

  ColourMode mode_;
  PenCosts costs_;
  TerminalSize size_;

  // The shadow: valid once a frame has drawn the model on a terminal large
  // enough for it.
  bool shadowValid_ = false;
  ShownCells shown_{};
  std::uint8_t shownBorder_ = 0;
  std::uint64_t shownScrollCount_ = 0;
  CursorPosition cursor_;
  Pen pen_;
  std::optional<bool> cursorVisible_;
  std::optional<console::CursorShape> cursorShape_;

  bool drawn_ = false;
  // While the notice shows: the size it was laid out for, and the row
  // below it.
  std::optional<TerminalSize> noticeSize_;
  int noticeEndRow_ = 1;
};

}  // namespace platform
