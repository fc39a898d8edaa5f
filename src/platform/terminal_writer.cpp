/*
 * Turns a screen model into the bytes that bring the terminal from what it shows now to that
 * screen, and writes nothing itself. Each frame is planned against a shadow of the last one, as a
 * plain update, after a scroll or after a clear, and the shortest plan wins. The state is then
 * recorded as if the terminal had taken the returned bytes, so they must be written whole and in
 * order. A new size or an invalidation voids the shadow, which forces a clear, and a terminal that
 * is too small gets a notice instead. The restore bytes are built from what the latest frame left.
 */
#include "platform/terminal_writer.h"

#include <algorithm>
#include <array>
#include <vector>

namespace platform {
namespace {

using console::screenColumns;
using console::screenRows;
using console::windowBottom;
using console::windowTop;

constexpr std::uint64_t windowRows = windowBottom - windowTop + 1;
constexpr std::string_view hideCursor = "\x1b[?25l";
constexpr std::string_view showCursor = "\x1b[?25h";

// DECSCUSR. The PC's cursor blinks in both its shapes, so both forms blink
// here too: the thin underline as an underline, the lower half of the cell
// (no terminal has it) as a block, which is as plainly the other shape.
std::string_view cursorShapeBytes(console::CursorShape shape) {
  switch (shape) {
    case console::CursorShape::thinUnderline:
      return "\x1b[3 q";
    case console::CursorShape::lowerHalf:
      return "\x1b[1 q";
  }
  return {};
}

ShownCells shownCellsOf(const console::Screen& screen) {
  ShownCells cells;
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      cellAt(cells, row, column) = ShownCell::of(screen.cell(row, column));
    }
  }
  return cells;
}

PlanStart startWithOutside(CursorPosition cursor, Pen pen, std::uint8_t outside) {
  PlanStart start{cursor, pen, {}};
  start.outsideBackground.fill(outside);
  return start;
}

// Leaves the plan's final cursor and pen alone, so the prefix must bring about the very state the
// plan was started from.
void prepend(std::string prefix, Plan& plan) { plan.bytes = std::move(prefix) + plan.bytes; }

// The notice's words laid out in lines of at most `width` characters.
std::vector<std::string> wrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  // A width of 0 must count as 1: with a limit of 0 the cutting loop below would never shorten the
  // line.
  const auto limit = static_cast<std::size_t>(std::max(width, 1));
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    // The 1 is the joining space. At width 10, "Please" and "make" need 11 and are parted, while
    // "make the" takes 8 and stays together.
    if (!line.empty() && line.size() + 1 + word.size() > limit) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    // Cuts a word longer than a whole line: at width 3, "Please" gives "Ple" and leaves "ase" open
    // for the next word.
    while (line.size() > limit) {
      lines.push_back(line.substr(0, limit));
      line.erase(0, limit);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

TerminalWriter::TerminalWriter(std::string_view term, std::string_view colorTerm, bool colour)
    : mode_(colour ? colourModeFor(term, colorTerm) : ColourMode::none), costs_(mode_) {}

void TerminalWriter::resize(TerminalSize size) {
  // An unchanged size keeps the shadow, so a resize report without a real change costs no full
  // redraw.
  if (size == size_) return;
  size_ = size;
  // The terminal may have moved, cut or reflowed what it showed.
  shadowValid_ = false;
  cursor_ = {};
}

void TerminalWriter::invalidate() {
  shadowValid_ = false;
  cursor_ = {};
  pen_ = {};
  cursorVisible_.reset();
  cursorShape_.reset();
  // Without this the notice would count as still standing at the same size and not be drawn again.
  noticeSize_.reset();
}

bool TerminalWriter::fits() const {
  return size_.rows >= screenRows && size_.columns >= screenColumns;
}

PlanSettings TerminalWriter::settings(std::uint8_t border) const {
  return {mode_, size_.columns, border};
}

// Holds only while the shadow is valid and the border is unchanged, which frame checks first.
Plan TerminalWriter::planFromShadow(const ShownCells& target,
                                    std::optional<CursorPosition> finalCursor) {
  return planFrame(settings(shownBorder_), costs_, shown_, target,
                   startWithOutside(cursor_, pen_, shownBorder_), finalCursor);
}

Plan TerminalWriter::planAfterClear(const ShownCells& target, std::uint8_t border,
                                    std::optional<CursorPosition> finalCursor) {
  // The whole terminal erased in the border colour, then the cells drawn.
  // The erase needs only the background; setting the foreground of the
  // text on that background along with it may save an SGR later.
  ShownCells cleared;
  cleared.fill(ShownCell::blank(border));
  // One slot for each foreground (0 to 15) and blink: blinking text in colour 7 counts in slot 7 *
  // 2 + 1 = 15, and 15 / 2 and 15 % 2 give both back below.
  std::array<int, 32> textOnBorder{};
  for (const ShownCell& cell : target) {
    if (!cell.isBlank() && cell.background == border) {
      ++textOnBorder[static_cast<std::size_t>(cell.foreground * 2 + (cell.blink ? 1 : 0))];
    }
  }
  const auto common = std::max_element(textOnBorder.begin(), textOnBorder.end());
  std::vector<PenNeed> needs{{std::nullopt, border, std::nullopt}};
  if (*common > 0) {
    const auto text = static_cast<std::uint8_t>(common - textOnBorder.begin());
    needs.push_back({static_cast<std::uint8_t>(text / 2), border, text % 2 == 1});
  }
  std::optional<Plan> best;
  for (const PenNeed& need : needs) {
    const PenChange pen = changePen(mode_, pen_, need);
    Plan plan = planFrame(settings(border), costs_, cleared, target,
                          startWithOutside(cursor_, pen.pen, border), finalCursor);
    // The pen comes first because the erase fills with the current background. ED leaves the
    // cursor where it was, so the plan may still start from cursor_.
    prepend(pen.bytes + "\x1b[2J", plan);
    if (!best || plan.bytes.size() < best->bytes.size()) best = std::move(plan);
  }
  return *best;
}

// Expects 1 to 23 scrolls, so that a shown row is left to move up.
Plan TerminalWriter::planAfterScroll(const ShownCells& target, std::uint64_t scrolls,
                                     std::uint8_t blankBackground,
                                     std::optional<CursorPosition> finalCursor) {
  // Rows 1 to 24 scrolled by LFs at row 24 inside those margins; the terminal
  // blanks each freed row in the current background, right of column 80 too.
  const PenChange pen = changePen(mode_, pen_, {std::nullopt, blankBackground, std::nullopt});
  const int rows = static_cast<int>(scrolls);
  // Two scrolls give "\x1b[1;24r\x1b[24H\n\n\x1b[r". Setting the margins homes the cursor, so the
  // move to row 24 has to follow it; the reset homes it again, which is why the plan below doesn't
  // start from cursor_.
  std::string bytes = pen.bytes + "\x1b[" + std::to_string(windowTop) + ";" +
                      std::to_string(windowBottom) + "r\x1b[" + std::to_string(windowBottom) + "H" +
                      std::string(scrolls, '\n') + "\x1b[r";

  ShownCells scrolled = shown_;
  PlanStart start = startWithOutside({}, pen.pen, shownBorder_);
  for (int row = windowTop; row <= windowBottom; ++row) {
    // With two scrolls rows 23 and 24 are freed and row 1 takes what row 3 showed. Row 25 lies
    // outside the margins and keeps its cells.
    const bool freed = row > windowBottom - rows;
    for (int column = 1; column <= screenColumns; ++column) {
      cellAt(scrolled, row, column) =
          freed ? ShownCell::blank(blankBackground) : cellAt(shown_, row + rows, column);
    }
    if (freed) start.outsideBackground[static_cast<std::size_t>(row - 1)] = blankBackground;
  }
  Plan plan = planFrame(settings(shownBorder_), costs_, scrolled, target, start, finalCursor);
  prepend(std::move(bytes), plan);
  return plan;
}

std::string TerminalWriter::frame(const console::Screen& screen) {
  if (!fits()) return noticeFrame();
  noticeSize_.reset();

  const console::CursorMark& mark = screen.cursorMark();
  std::optional<CursorPosition> finalCursor;
  if (mark.visible) finalCursor = CursorPosition{mark.row, mark.column};
  const ShownCells target = shownCellsOf(screen);
  const std::uint8_t border = screen.border();

  Plan best;
  // A changed border also needs the clear, as the other plans keep the old colour outside the 80
  // by 25 cells.
  if (!shadowValid_ || border != shownBorder_) {
    best = planAfterClear(target, border, finalCursor);
  } else {
    best = planFromShadow(target, finalCursor);
    auto consider = [&best](Plan candidate) {
      if (candidate.bytes.size() < best.bytes.size()) best = std::move(candidate);
    };
    // Wraps round if the screen's count is the lower one; the comparison on the next line keeps
    // such a value from being used.
    const std::uint64_t scrolls = screen.scrollCount() - shownScrollCount_;
    if (screen.scrollCount() > shownScrollCount_ && scrolls < windowRows) {
      // Bits 4 to 6 are the background and bit 7 is dropped: 0x9E gives 9 & 7 = 1.
      const std::uint8_t blankBackground = (screen.scrollBlankAttribute() >> 4) & 7;
      consider(planAfterScroll(target, scrolls, blankBackground, finalCursor));
    }
    // A clear costs at least its ED and a byte for every cell it leaves
    // wrong: only worth planning when that could be cheaper.
    const auto cleared = ShownCell::blank(border);
    const auto cellsToDraw = static_cast<std::size_t>(
        std::count_if(target.begin(), target.end(),
                      [cleared](const ShownCell& cell) { return cell != cleared; }));
    // ED is 4 bytes long, so with 100 cells to draw a clear is planned only against 105 bytes or
    // more.
    if (best.bytes.size() > cellsToDraw + 4) consider(planAfterClear(target, border, finalCursor));
  }

  std::string bytes;
  // While the visibility is unknown the optional is empty and differs from both true and false, so
  // the sequence is sent.
  if (!mark.visible && cursorVisible_ != false) bytes += hideCursor;
  bytes += best.bytes;
  if (mark.visible) {
    // The shape is sent and recorded only for a visible cursor; a hidden one leaves the last shape
    // on record.
    if (cursorShape_ != mark.shape) bytes += cursorShapeBytes(mark.shape);
    if (cursorVisible_ != true) bytes += showCursor;
    cursorShape_ = mark.shape;
  }

  shadowValid_ = true;
  shown_ = target;
  shownBorder_ = border;
  shownScrollCount_ = screen.scrollCount();
  cursor_ = best.cursor;
  pen_ = best.pen;
  cursorVisible_ = mark.visible;
  drawn_ = drawn_ || !bytes.empty();
  return bytes;
}

std::string TerminalWriter::noticeFrame() {
  if (noticeSize_ == size_) return {};
  const std::string text =
      "Please make the terminal at least 80 columns wide and 25 rows high. "
      "It is now " +
      std::to_string(size_.columns) + " by " + std::to_string(size_.rows) + ".";
  std::vector<std::string> lines = wrapWords(text, size_.columns);
  // Lines that don't fit are dropped from the end, but one is kept even if the size says 0 rows.
  const int shownLines = std::min(static_cast<int>(lines.size()), std::max(size_.rows, 1));
  // Three lines in 10 rows start at (10 - 3) / 2 + 1 = 4.
  const int top = std::max(1, (size_.rows - shownLines) / 2 + 1);

  std::string bytes;
  if (cursorVisible_ != false) bytes += hideCursor;
  // The attributes are reset before the erase, so that it fills with the terminal's own
  // background.
  bytes += "\x1b[0m\x1b[2J";
  for (int line = 0; line < shownLines; ++line) {
    const std::string& words = lines[static_cast<std::size_t>(line)];
    const int column = std::max(1, (size_.columns - static_cast<int>(words.size())) / 2 + 1);
    bytes += cursorMove({}, {top + line, column}) + words;
  }

  // What the notice leaves: the model has to be drawn afresh.
  shadowValid_ = false;
  cursor_ = {};
  // After the reset the terminal's default colours are in force, which have no number here; the
  // next frame must set its colours anew.
  pen_ = Pen{unknownColour, unknownColour, false};
  cursorVisible_ = false;
  noticeSize_ = size_;
  // The row below the notice, or the last row if there is none; restore puts the cursor there.
  noticeEndRow_ = std::min(top + shownLines, std::max(size_.rows, 1));
  drawn_ = true;
  return bytes;
}

std::string TerminalWriter::restore(const console::Screen& screen) const {
  // Nothing drawn means nothing to undo, so the terminal is left untouched.
  if (!drawn_) return {};
  const CursorPosition at =
      noticeSize_
          ? CursorPosition{noticeEndRow_, 1}
          : CursorPosition{screen.outputRow(), std::min(screen.outputColumn(), screenColumns)};
  // DECSTBM homes the cursor, so the cursor is placed last.
  return "\x1b[0m\x1b[r\x1b[0 q" + std::string(showCursor) + cursorMove({}, at);
}

}  // namespace platform
