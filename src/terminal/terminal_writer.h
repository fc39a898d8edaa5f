#pragma once
// Turns the screen model into the bytes for an xterm-compatible (ECMA-48)
// terminal. The writer keeps a shadow of what the terminal shows and sends
// only what changed, one frame per call: it looks only at the rows the
// model has damaged since the last frame, and at every row only when it
// cannot know what the terminal shows (the first frame, after a resize or
// a hand-back, a new border colour, the view moved). It never reads from
// the terminal and holds no file descriptor. What it is told of the terminal comes as
// TerminalFeatures; it never reads terminfo or the environment itself.
//
// Terminal coordinates count from 1 like the model's. The model's 80 x 25
// cells sit at the top left; on a larger terminal every cell right of
// column 80 and below row 25 keeps the terminal's default colours (the
// border colour is kept by the model only). A terminal of 12 to 24 rows
// shows a view of as many rows of the text window (rows 1 to 24): it holds
// the cursor's row (the mark's while it shows, else the output's) and moves
// only when the cursor would leave it, by as few rows as it takes; after a
// resize, and when the output goes back up (a screen drawn anew from the
// top), it holds the cursor's row and as many rows above as fit. On 24
// rows that is rows 1 to 24. While row 25 holds anything (the key-number
// row of the line editor) or the cursor mark stands on it, the view shows
// the last rows, down to row 25, unless the cursor mark would leave it (on
// 24 rows: unless it is on row 1). On a smaller terminal, or one narrower
// than 80 columns, the writer shows a notice asking for 80 x 12 instead
// and draws the model again, exactly, once the terminal is large enough. A scroll of the model's
// text window is replayed as a scroll of rows 1 to 24, or, on a terminal of exactly 25 rows where
// that costs less, as a scroll of the whole screen followed by redrawing row 25. On fewer rows the
// view moving down is replayed the same way, together with the window's scrolls: the terminal's
// rows scroll by their sum, and only the rows that come into view and those the model changed
// are drawn. Without
// background-colour erase (bce) no erase is ever sent while the pen has a
// background other than the default: blanks are written in the pen
// instead. Every cell goes out as its code page 437 glyph in UTF-8, so no
// content can act as a control. The cursor is hidden except while the
// model shows its cursor mark, and then stands on the mark's cell,
// blinking as the PC's does: an underline for the thin underline, a block
// for the lower half of the cell (where the terminal can set the cursor's
// shape at all).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "terminal/cursor_moves.h"
#include "terminal/frame_planner.h"
#include "terminal/terminal_colours.h"
#include "terminal/terminal_pen.h"

namespace terminal {

// The fewest rows the writer shows the screen on.
inline constexpr int smallestRows = 12;

struct TerminalSize {
  int rows = console::screenRows;
  int columns = console::screenColumns;
  bool operator==(const TerminalSize&) const = default;
};

// What the writer needs to know of the terminal.
struct TerminalFeatures {
  // ColourMode::none draws every cell in the terminal's own colours.
  ColourMode colourMode = ColourMode::ansi16;
  bool backgroundErase = true;
  bool cursorShape = true;  // DECSCUSR
};

class TerminalWriter {
 public:
  explicit TerminalWriter(TerminalFeatures features);

  ColourMode colourMode() const { return features_.colourMode; }
  // Whether the terminal is too small for the screen: frames show the notice.
  bool tooSmall() const { return !fits(); }

  // A change of the terminal's size redraws everything, also when the size
  // given is the one before (the terminal went through another meanwhile).
  void resize(TerminalSize size);
  // The terminal shows something the writer does not know (another program
  // had it): the next frame redraws everything.
  void invalidate();

  // The bytes that make the terminal show the screen; empty when it does.
  std::string frame(const console::Screen& screen);

  // The bytes that give the terminal back: default rendition, scroll
  // margins and cursor shape, the cursor shown and standing at column 1 of
  // the row the program's output goes on next (the row below when the
  // output stands after column 1), so the shell carries on below the last
  // screen. Short enough for a signal handler to keep. Empty while nothing
  // has been drawn.
  std::string restore(const console::Screen& screen) const;
  // The bytes for the end of the run, sent before restore's: every cell
  // outside the 80 x 25 back in the terminal's default colours, which the
  // border was only for the run. The 80 x 25 keep what they show. Leaves
  // the cursor anywhere and the default rendition.
  std::string clearOutside() const;

 private:
  bool fits() const;
  // The rows of the model the terminal shows, and the first of them.
  int shownRows() const;
  // Moves the view where the cursor would leave it.
  int firstShownRow(const console::Screen& screen);
  // A PC colour as the cells show it: the terminal's default when drawing
  // without colours.
  std::uint8_t shownColour(std::uint8_t pcColour) const;
  ShownCell shownCellOf(console::Cell cell) const;
  // The rows of wanted_ made anew from the model's, the view starting at
  // the model's row `firstRow`.
  void convertRows(const console::Screen& screen, int firstRow, console::RowSet rows);
  // Whether every row shown but `rows` is in wanted_ as the model has it.
  bool wantedOutside(const console::Screen& screen, int firstRow, console::RowSet rows) const;
  // The background an erase leaves when the pen has this one.
  std::uint8_t erasedBackground(std::uint8_t background) const;
  std::string noticeFrame();
  // Candidates for the body of a frame that shows wanted_, each from the
  // shadow as it stands: the shadow's `rows` drawn again, or everything
  // after a clear or a scroll.
  Plan planFromShadow(console::RowSet rows, std::optional<CursorPosition> finalCursor);
  Plan planAfterClear(std::uint8_t border, std::optional<CursorPosition> finalCursor);
  // The terminal's rows 1 to `bottom` scrolled up by `rows`: inside scroll
  // margins, or as all of the terminal's rows (then `bottom` is its last).
  enum class ScrolledRows { window, wholeTerminal };
  Plan planAfterScroll(int rows, std::uint8_t blankBackground, int bottom,
                       ScrolledRows scrolledRows, std::optional<CursorPosition> finalCursor);
  // The background most cells of wanted_'s rows `firstRow` to `lastRow` have.
  std::uint8_t commonBackground(int firstRow, int lastRow) const;
  PlanSettings settings(std::uint8_t border) const;

  TerminalFeatures features_;
  TerminalSize size_;

  // What the cells should show: the model's cells as shown, kept from
  // frame to frame and made anew only where the model is damaged (all of
  // it when the shadow is not valid or the view moved). For each of its
  // rows, the cells that a clear of the whole screen would leave wrong.
  ShownCells wanted_{};
  std::array<int, console::screenRows> cellsLeftWrongByClear_{};

  // The shadow: valid once a frame has drawn the model on a terminal large
  // enough for it. Outside the rows a frame draws it is what wanted_ is.
  bool shadowValid_ = false;
  ShownCells shown_{};
  std::uint8_t shownBorder_ = 0;
  std::uint64_t shownScrollCount_ = 0;
  int shownFirstRow_ = 1;
  int viewTop_ = console::windowTop;        // of the view of the text window
  int viewCursorRow_ = console::windowTop;  // the cursor's row the view last held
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

}  // namespace terminal
