#include "terminal/terminal_writer.h"

#include <algorithm>
#include <array>
#include <vector>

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

ShownCells TerminalWriter::shownCellsOf(const console::Screen& screen, int firstRow) const {
  const bool ownColours = features_.colourMode == ColourMode::none;
  ShownCells cells;
  for (int row = 1; row <= screenRows; ++row) {
    const int modelRow = row + firstRow - 1;
    ShownCell* const shownRow = &cellAt(cells, row, 1);
    if (modelRow > screenRows) {
      std::fill_n(shownRow, screenColumns, ShownCell::blank(defaultColour));
      continue;
    }
    for (int column = 1; column <= screenColumns; ++column) {
      ShownCell cell = ShownCell::of(screen.cell(modelRow, column));
      if (ownColours) {
        cell.background = defaultColour;
        if (!cell.isBlank()) cell.foreground = defaultColour;
      }
      shownRow[column - 1] = cell;
    }
  }
  return cells;
}

std::uint8_t TerminalWriter::erasedBackground(std::uint8_t background) const {
  return features_.backgroundErase ? background : std::uint8_t{defaultColour};
}

PlanSettings TerminalWriter::settings(std::uint8_t border) const {
  return {features_.colourMode, size_.columns, border, shownRows(), features_.backgroundErase};
}

Plan TerminalWriter::planFromShadow(const ShownCells& target,
                                    std::optional<CursorPosition> finalCursor) {
  return planFrame(settings(shownBorder_), shown_, target,
                   startWithOutside(cursor_, pen_, shownBorder_), finalCursor);
}

Plan TerminalWriter::planAfterClear(const ShownCells& target, std::uint8_t border,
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
  for (const ShownCell& cell : target) {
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
    Plan plan = planFrame(settings(border), cleared, target, start, finalCursor);
    prepend(std::move(bytes), plan);
    if (!best || plan.bytes.size() < best->bytes.size()) best = std::move(plan);
  }
  return *best;
}

Plan TerminalWriter::planAfterScroll(const ShownCells& target, std::uint64_t scrolls,
                                     std::uint8_t blankBackground, ScrolledRows scrolledRows,
                                     std::optional<CursorPosition> finalCursor) {
  // LFs on the bottom row of the scrolled rows; the terminal blanks each
  // freed row in the current background (or, without bce, the default one),
  // right of column 80 too. The window alone scrolls inside margins set and
  // reset in the same frame. The whole screen needs no margins, so it leaves
  // nothing to undo if the program is killed half-way, but it moves row 25
  // up into the window: the planner then redraws whatever that leaves wrong
  // (nothing when row 25 was blank).
  const std::uint8_t erased = erasedBackground(blankBackground);
  const PenChange pen = changePen(features_.colourMode, pen_, {std::nullopt, erased, std::nullopt});
  const int rows = static_cast<int>(scrolls);
  const bool wholeScreen = scrolledRows == ScrolledRows::wholeScreen;
  const int bottom = wholeScreen ? screenRows : windowBottom;
  std::string bytes = pen.bytes;
  CursorPosition after;  // unknown once the margins have moved the cursor
  if (wholeScreen) {
    after = {screenRows, 1};
    bytes += cursorMove(cursor_, after) + std::string(static_cast<std::size_t>(rows), '\n');
  } else {
    bytes += scrollMargins(windowTop, windowBottom) + cursorPosition(windowBottom, 1) +
             std::string(static_cast<std::size_t>(rows), '\n') + resetScrollMargins;
  }

  ShownCells scrolled = shown_;
  PlanStart start = startWithOutside(after, pen.pen, shownBorder_);
  for (int row = windowTop; row <= bottom; ++row) {
    const bool freed = row > bottom - rows;
    for (int column = 1; column <= screenColumns; ++column) {
      cellAt(scrolled, row, column) =
          freed ? ShownCell::blank(erased) : cellAt(shown_, row + rows, column);
    }
    if (freed) start.outsideBackground[static_cast<std::size_t>(row - 1)] = erased;
  }
  Plan plan = planFrame(settings(shownBorder_), scrolled, target, start, finalCursor);
  prepend(std::move(bytes), plan);
  return plan;
}

std::string TerminalWriter::frame(const console::Screen& screen) {
  if (!fits()) return noticeFrame();
  noticeSize_.reset();

  const console::CursorMark& mark = screen.cursorMark();
  const int firstRow = firstShownRow(screen);
  std::optional<CursorPosition> finalCursor;
  if (mark.visible) finalCursor = CursorPosition{mark.row - firstRow + 1, mark.column};
  const ShownCells target = shownCellsOf(screen, firstRow);
  // Outside the 80 x 25 the terminal keeps its own colours, which an erase
  // gives with or without bce: a frame costs what the screen does, however
  // large the terminal.
  const std::uint8_t border = defaultColour;

  Plan best;
  if (!shadowValid_ || border != shownBorder_) {
    best = planAfterClear(target, border, finalCursor);
  } else {
    best = planFromShadow(target, finalCursor);
    auto consider = [&best](Plan candidate) {
      if (candidate.bytes.size() < best.bytes.size()) best = std::move(candidate);
    };
    // The window scrolls on the terminal only where the view shows it from
    // row 1, then and now.
    const std::uint64_t scrolls = screen.scrollCount() - shownScrollCount_;
    if (screen.scrollCount() > shownScrollCount_ && scrolls < windowRows && firstRow == 1 &&
        shownFirstRow_ == 1) {
      const auto blankBackground =
          shownColour(static_cast<std::uint8_t>((screen.scrollBlankAttribute() >> 4) & 7));
      consider(
          planAfterScroll(target, scrolls, blankBackground, ScrolledRows::window, finalCursor));
      // On a taller terminal an LF on row 25 would not scroll.
      if (size_.rows == screenRows) {
        consider(planAfterScroll(target, scrolls, blankBackground, ScrolledRows::wholeScreen,
                                 finalCursor));
      }
    }
    // A clear costs at least its ED and a byte for every cell it leaves
    // wrong: only worth planning when that could be cheaper.
    const auto cleared = ShownCell::blank(erasedBackground(border));
    const auto cellsToDraw = static_cast<std::size_t>(
        std::count_if(target.begin(), target.end(),
                      [cleared](const ShownCell& cell) { return cell != cleared; }));
    if (best.bytes.size() > cellsToDraw + 4) consider(planAfterClear(target, border, finalCursor));
  }

  std::string bytes;
  if (!mark.visible && cursorVisible_ != false) bytes += hideCursor;
  bytes += best.bytes;
  if (mark.visible) {
    if (features_.cursorShape && cursorShape_ != mark.shape) bytes += cursorShapeBytes(mark.shape);
    if (cursorVisible_ != true) bytes += showCursor;
    cursorShape_ = mark.shape;
  }

  shadowValid_ = true;
  shown_ = target;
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
