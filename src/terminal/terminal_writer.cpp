#include "terminal/terminal_writer.h"

#include <algorithm>
#include <array>
#include <vector>

#include "console/check.h"
#include "terminal/control_sequences.h"

namespace terminal {
namespace {

using console::screenColumns;
using console::screenRows;
using console::windowBottom;
using console::windowTop;

constexpr std::uint64_t windowRows = windowBottom - windowTop + 1;

// The PC's cursor blinks in both its shapes, so both forms blink
// here too: the thin underline as an underline, the lower half of the cell
// (no terminal has it) as a block, which is as plainly the other shape.
std::string_view cursorShapeBytes(console::CursorShape shape) {
  switch (shape) {
    case console::CursorShape::thinUnderline: return blinkingUnderlineCursor;
    case console::CursorShape::lowerHalf: return blinkingBlockCursor;
  }
  return {};
}

PlanStart startWithOutside(CursorPosition cursor, Pen pen, std::uint8_t outside) {
  PlanStart start{cursor, pen, {}};
  start.outsideBackground.fill(outside);
  return start;
}

void prepend(std::string prefix, Plan& plan) { plan.bytes = std::move(prefix) + plan.bytes; }

// The notice's words laid out in lines of at most `width` characters.
std::vector<std::string> wrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  const auto limit = static_cast<std::size_t>(std::max(width, 1));
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.size() + 1 + word.size() > limit) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    while (line.size() > limit) {
      lines.push_back(line.substr(0, limit));
      line.erase(0, limit);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

TerminalWriter::TerminalWriter(TerminalFeatures features) : features_(features) {}

void TerminalWriter::resize(TerminalSize size) {
  size_ = size;
  // The terminal may have moved, cut or reflowed what it showed, even when
  // it has come back to the size it had: every change seen redraws.
  shadowValid_ = false;
  cursor_ = {};
  noticeSize_.reset();
  // On the new height the view holds the cursor's row and as many above it
  // as fit.
  viewTop_ = windowTop;
}

void TerminalWriter::invalidate() {
  shadowValid_ = false;
  cursor_ = {};
  pen_ = {};
  cursorVisible_.reset();
  cursorShape_.reset();
  noticeSize_.reset();
}

// Row 25 is a convenience (the key-number row), and on fewer rows a view of
// the screen follows the cursor: 12 rows are enough to see a prompt and the
// steps above it.
bool TerminalWriter::fits() const {
  return size_.rows >= smallestRows && size_.columns >= screenColumns;
}

int TerminalWriter::shownRows() const { return std::min(size_.rows, screenRows); }

int TerminalWriter::firstShownRow(const console::Screen& screen) {
  const int rows = shownRows();
  if (rows == screenRows) return 1;
  // The view of the text window holds the cursor's row, moving only when
  // the cursor would leave it; the cursor is the mark while it shows, else
  // where the output goes next.
  const console::CursorMark& mark = screen.cursorMark();
  const int cursorRow = std::min(mark.visible ? mark.row : screen.outputRow(), windowBottom);
  // Output that starts again higher up (a screen cleared and drawn anew:
  // the menu, the quit screen) is shown as after a resize, with as many rows
  // above its cursor as fit, so that the rows above it are not left out.
  if (!mark.visible && cursorRow < viewCursorRow_) viewTop_ = windowTop;
  viewCursorRow_ = cursorRow;
  viewTop_ = std::clamp(viewTop_, std::max(windowTop, cursorRow - rows + 1), cursorRow);
  viewTop_ = std::min(viewTop_, windowBottom - rows + 1);
  // While row 25 holds anything (the key-number row) or the mark stands on
  // it, the view shows the last rows, if the mark stays in view.
  bool rowHolds = mark.visible && mark.row == screenRows;
  for (int column = 1; column <= screenColumns && !rowHolds; ++column) {
    rowHolds = !ShownCell::of(screen.cell(screenRows, column)).isBlank();
  }
  const bool markFits = !mark.visible || screenRows - mark.row < rows;
  return rowHolds && markFits ? screenRows - rows + 1 : viewTop_;
}

std::uint8_t TerminalWriter::shownColour(std::uint8_t pcColour) const {
  return features_.colourMode == ColourMode::none ? std::uint8_t{defaultColour} : pcColour;
}

ShownCell TerminalWriter::shownCellOf(console::Cell cell) const {
  ShownCell shown = ShownCell::of(cell);
  if (features_.colourMode == ColourMode::none) {
    shown.background = defaultColour;
    if (!shown.isBlank()) shown.foreground = defaultColour;
  }
  return shown;
}

void TerminalWriter::convertRows(const console::Screen& screen, int firstRow,
                                 console::RowSet rows) {
  // A clear leaves the terminal's own colours, as outside the screen.
  const ShownCell cleared = ShownCell::blank(defaultColour);
  for (int row = 1; row <= screenRows; ++row) {
    if (!rows.contains(row)) continue;
    const int modelRow = row + firstRow - 1;
    ShownCell* const wantedRow = &cellAt(wanted_, row, 1);
    if (modelRow > screenRows) {
      std::fill_n(wantedRow, screenColumns, ShownCell::blank(defaultColour));
    } else {
      for (int column = 1; column <= screenColumns; ++column) {
        wantedRow[column - 1] = shownCellOf(screen.cell(modelRow, column));
      }
    }
    cellsLeftWrongByClear_[static_cast<std::size_t>(row - 1)] = static_cast<int>(
        std::count_if(wantedRow, wantedRow + screenColumns,
                      [cleared](const ShownCell& cell) { return cell != cleared; }));
  }
}

bool TerminalWriter::wantedOutside(const console::Screen& screen, int firstRow,
                                   console::RowSet rows) const {
  for (int row = 1; row <= shownRows(); ++row) {
    const int modelRow = row + firstRow - 1;
    if (rows.contains(row) || modelRow > screenRows) continue;
    for (int column = 1; column <= screenColumns; ++column) {
      if (shownCellOf(screen.cell(modelRow, column)) != cellAt(wanted_, row, column)) return false;
    }
  }
  return true;
}

std::uint8_t TerminalWriter::erasedBackground(std::uint8_t background) const {
  return features_.backgroundErase ? background : std::uint8_t{defaultColour};
}

PlanSettings TerminalWriter::settings(std::uint8_t border) const {
  return {features_.colourMode, size_.columns, border, shownRows(), features_.backgroundErase};
}

Plan TerminalWriter::planFromShadow(console::RowSet rows,
                                    std::optional<CursorPosition> finalCursor) {
  return planFrame(settings(shownBorder_), shown_, wanted_, rows,
                   startWithOutside(cursor_, pen_, shownBorder_), finalCursor);
}

Plan TerminalWriter::planAfterClear(std::uint8_t border,
                                    std::optional<CursorPosition> finalCursor) {
  // The whole terminal erased in the colour outside the screen (the
  // terminal's default, which every erase gives, bce or not), then the
  // cells drawn. The erase needs only the background; setting the
  // foreground of the text on that background along with it may save an
  // SGR later.
  const std::uint8_t erased = border;
  ShownCells cleared;
  cleared.fill(ShownCell::blank(erased));
  std::array<int, 2 * (defaultColour + 1)> textOnErased{};
  for (const ShownCell& cell : wanted_) {
    if (!cell.isBlank() && cell.background == erased) {
      ++textOnErased[static_cast<std::size_t>(cell.foreground * 2 + (cell.blink ? 1 : 0))];
    }
  }
  const auto common = std::max_element(textOnErased.begin(), textOnErased.end());
  std::vector<PenNeed> needs{{std::nullopt, erased, std::nullopt}};
  if (*common > 0) {
    const auto text = static_cast<std::uint8_t>(common - textOnErased.begin());
    needs.push_back({static_cast<std::uint8_t>(text / 2), erased, text % 2 == 1});
  }
  std::optional<Plan> best;
  for (const PenNeed& need : needs) {
    const PenChange pen = changePen(features_.colourMode, pen_, need);
    std::string bytes = pen.bytes + eraseScreen;
    const PlanStart start = startWithOutside(cursor_, pen.pen, erased);
    Plan plan =
        planFrame(settings(border), cleared, wanted_, console::RowSet::all(), start, finalCursor);
    prepend(std::move(bytes), plan);
    if (!best || plan.bytes.size() < best->bytes.size()) best = std::move(plan);
  }
  return *best;
}

Plan TerminalWriter::planAfterScroll(int rows, std::uint8_t blankBackground, int bottom,
                                     ScrolledRows scrolledRows,
                                     std::optional<CursorPosition> finalCursor) {
  // LFs on the bottom row of the scrolled rows (rows 1 to `bottom` of the
  // terminal); the terminal blanks each freed row in the current background
  // (or, without bce, the default one), right of column 80 too. The rows
  // that show the window alone scroll inside margins set and reset in the
  // same frame. All of the terminal's rows need no margins, so they leave
  // nothing to undo if the program is killed half-way, but they move row 25,
  // where it shows, up with the window: the planner then redraws whatever
  // that leaves wrong (nothing when row 25 was blank).
  const std::uint8_t erased = erasedBackground(blankBackground);
  const PenChange pen = changePen(features_.colourMode, pen_, {std::nullopt, erased, std::nullopt});
  std::string bytes = pen.bytes;
  CursorPosition after;  // unknown once the margins have moved the cursor
  if (scrolledRows == ScrolledRows::wholeTerminal) {
    after = {bottom, 1};
    bytes += cursorMove(cursor_, after) + std::string(static_cast<std::size_t>(rows), '\n');
  } else {
    bytes += scrollMargins(1, bottom) + cursorPosition(bottom, 1) +
             std::string(static_cast<std::size_t>(rows), '\n') + resetScrollMargins;
  }

  ShownCells scrolled = shown_;
  PlanStart start = startWithOutside(after, pen.pen, shownBorder_);
  for (int row = 1; row <= bottom; ++row) {
    const bool freed = row > bottom - rows;
    for (int column = 1; column <= screenColumns; ++column) {
      cellAt(scrolled, row, column) =
          freed ? ShownCell::blank(erased) : cellAt(shown_, row + rows, column);
    }
    if (freed) start.outsideBackground[static_cast<std::size_t>(row - 1)] = erased;
  }
  Plan plan = planFrame(settings(shownBorder_), scrolled, wanted_, console::RowSet::all(), start,
                        finalCursor);
  prepend(std::move(bytes), plan);
  return plan;
}

std::uint8_t TerminalWriter::commonBackground(int firstRow, int lastRow) const {
  std::array<int, defaultColour + 1> cells{};
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      ++cells[cellAt(wanted_, row, column).background];
    }
  }
  return static_cast<std::uint8_t>(std::max_element(cells.begin(), cells.end()) - cells.begin());
}

std::string TerminalWriter::frame(const console::Screen& screen) {
  if (!fits()) return noticeFrame();
  noticeSize_.reset();

  const console::CursorMark& mark = screen.cursorMark();
  const int firstRow = firstShownRow(screen);
  std::optional<CursorPosition> finalCursor;
  if (mark.visible) finalCursor = CursorPosition{mark.row - firstRow + 1, mark.column};
  // Outside the 80 x 25 the terminal keeps its own colours, which an erase
  // gives with or without bce: a frame costs what the screen does, however
  // large the terminal.
  const std::uint8_t border = defaultColour;

  // The rows that may have changed: those the model says, unless the
  // terminal's state is unknown or every row shows another one now.
  const bool redraw = !shadowValid_ || border != shownBorder_;
  const console::RowSet changed = redraw || firstRow != shownFirstRow_
                                      ? console::RowSet::all()
                                      : screen.damage().countedFrom(firstRow);
  convertRows(screen, firstRow, changed);
  // The model's damage left none of its changes out.
  BRAINTEASERS_ASSERT(wantedOutside(screen, firstRow, changed));

  Plan best;
  if (redraw) {
    best = planAfterClear(border, finalCursor);
  } else {
    best = planFromShadow(changed, finalCursor);
    auto consider = [&best](Plan candidate) {
      if (candidate.bytes.size() < best.bytes.size()) best = std::move(candidate);
    };
    // What the terminal shows moves up by the window's scrolls and by the
    // view's move down, together: replayed as a scroll of the terminal's
    // rows that show the window, or of all its rows, unless every row of
    // the window shown moves out.
    const std::uint64_t scrolls = screen.scrollCount() - shownScrollCount_;
    const int windowRowsShown = std::min(shownRows(), windowBottom - firstRow + 1);
    const int shift =
        scrolls < windowRows ? static_cast<int>(scrolls) + firstRow - shownFirstRow_ : 0;
    if (shift > 0 && shift < windowRowsShown) {
      // The freed rows are blanked as the model's scroll blanked its own,
      // or, where only the view moved, in what most of the rows coming
      // into view show.
      const std::uint8_t blankBackground =
          scrolls > 0
              ? shownColour(static_cast<std::uint8_t>((screen.scrollBlankAttribute() >> 4) & 7))
              : commonBackground(shownRows() - shift + 1, shownRows());
      // LFs on the terminal's last row scroll all of it: on 25 rows (an LF
      // below row 25 would not scroll the screen), and on fewer wherever the
      // view is off the window's top; at the top the window's margins serve.
      const bool viewAtTop = firstRow == 1 && shownFirstRow_ == 1;
      const bool wholeTerminal =
          size_.rows == screenRows || (size_.rows < screenRows && !viewAtTop);
      if (!wholeTerminal || windowRowsShown < size_.rows) {
        consider(planAfterScroll(shift, blankBackground, windowRowsShown, ScrolledRows::window,
                                 finalCursor));
      }
      if (wholeTerminal) {
        consider(planAfterScroll(shift, blankBackground, size_.rows, ScrolledRows::wholeTerminal,
                                 finalCursor));
      }
    }
    // A clear costs at least its ED and a byte for every cell it leaves
    // wrong: only worth planning when that could be cheaper.
    int cellsToDraw = 0;
    for (const int cells : cellsLeftWrongByClear_) cellsToDraw += cells;
    if (best.bytes.size() > static_cast<std::size_t>(cellsToDraw) + 4) {
      consider(planAfterClear(border, finalCursor));
    }
  }

  std::string bytes;
  if (!mark.visible && cursorVisible_ != false) bytes += hideCursor;
  bytes += best.bytes;
  if (mark.visible) {
    if (features_.cursorShape && cursorShape_ != mark.shape) bytes += cursorShapeBytes(mark.shape);
    if (cursorVisible_ != true) bytes += showCursor;
    cursorShape_ = mark.shape;
  }

  // The terminal now shows what was wanted; elsewhere it did already.
  for (int row = 1; row <= screenRows; ++row) {
    if (!changed.contains(row)) continue;
    std::copy_n(&cellAt(wanted_, row, 1), screenColumns, &cellAt(shown_, row, 1));
  }
  shadowValid_ = true;
  shownBorder_ = border;
  shownScrollCount_ = screen.scrollCount();
  shownFirstRow_ = firstRow;
  cursor_ = best.cursor;
  pen_ = best.pen;
  cursorVisible_ = mark.visible;
  drawn_ = drawn_ || !bytes.empty();
  return bytes;
}

std::string TerminalWriter::noticeFrame() {
  if (noticeSize_ == size_) return {};
  const std::string text = "Please make the terminal at least 80 columns wide and " +
                           std::to_string(smallestRows) +
                           " rows high. "
                           "It is now " +
                           std::to_string(size_.columns) + " by " + std::to_string(size_.rows) +
                           ". Keys typed meanwhile wait until then. Ctrl+C ends the program.";
  std::vector<std::string> lines = wrapWords(text, size_.columns);
  const int shownLines = std::min(static_cast<int>(lines.size()), std::max(size_.rows, 1));
  const int top = std::max(1, (size_.rows - shownLines) / 2 + 1);

  std::string bytes;
  if (cursorVisible_ != false) bytes += hideCursor;
  bytes += resetRendition;
  bytes += eraseScreen;
  for (int line = 0; line < shownLines; ++line) {
    const std::string& words = lines[static_cast<std::size_t>(line)];
    const int column = std::max(1, (size_.columns - static_cast<int>(words.size())) / 2 + 1);
    bytes += cursorMove({}, {top + line, column}) + words;
  }

  // What the notice leaves: the model has to be drawn afresh.
  shadowValid_ = false;
  cursor_ = {};
  pen_ = Pen{unknownColour, unknownColour, false};
  cursorVisible_ = false;
  noticeSize_ = size_;
  noticeEndRow_ = std::min(top + shownLines, std::max(size_.rows, 1));
  drawn_ = true;
  return bytes;
}

std::string TerminalWriter::restore(const console::Screen& screen) const {
  if (!drawn_) return {};
  int row = noticeEndRow_;
  if (!noticeSize_) {
    row = screen.outputRow() - shownFirstRow_ + 1;
    if (screen.outputColumn() > 1) ++row;
  }
  // DECSTBM homes the cursor, so the cursor is placed last; below the last
  // row a line end scrolls the whole terminal up to make the row.
  std::string bytes = std::string(resetRendition) + resetScrollMargins;
  if (features_.cursorShape) bytes += defaultCursorShape;
  bytes += showCursor;
  const int lastRow = std::max(size_.rows, 1);
  bytes += cursorMove({}, {std::clamp(row, 1, lastRow), 1});
  if (row > lastRow) bytes += "\r\n";
  return bytes;
}

std::string TerminalWriter::clearOutside() const {
  std::string bytes;
  if (drawn_ && !noticeSize_ && (size_.columns > screenColumns || size_.rows > screenRows)) {
    // Erases in the default rendition: the default background, bce or not.
    bytes += resetRendition;
    CursorPosition cursor;
    if (size_.columns > screenColumns) {
      for (int row = 1; row <= shownRows(); ++row) {
        bytes += cursorMove(cursor, {row, screenColumns + 1}) + eraseToLineEnd;
        cursor = {row, screenColumns + 1};
      }
    }
    if (size_.rows > screenRows)
      bytes += cursorMove(cursor, {screenRows + 1, 1}) + eraseToScreenEnd;
  }
  return bytes;
}

}  // namespace terminal
