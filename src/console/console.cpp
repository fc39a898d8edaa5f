/*
 * Keeps the cursor, the colours and the key label row, and turns text into cells of a screen
 * model. Text passes from printText through putChar, which obeys control codes and sends other
 * codes to writeGlyph. Writing changes only the model; the display gets it through screenToShow.
 * The cursor column may be 81, one past the last, meaning that the row is full and the wrap is
 * still pending.
 */
#include "console/console.h"

#include <algorithm>

#include "console/check.h"
#include "console/run_error.h"

namespace console {
namespace {

// Foreground 16 to 31 is 0 to 15 with blink, and the background keeps only its low three bits:
// foreground 20 on background 9 gives 0x80 + 0x10 + 4 = 0x94.
std::uint8_t attributeOf(int foreground, int background) {
  const int blink = foreground >= 16 ? 0x80 : 0;
  return static_cast<std::uint8_t>(blink | ((background & 7) << 4) | (foreground & 15));
}

bool insideWindow(int row) { return row >= windowTop && row <= windowBottom; }

}  // namespace

void Console::hideKeyLabels() {
  // With the labels already hidden, row 25 may hold the program's own text, which a redraw would
  // blank.
  if (!keyLabelsShown_) return;
  keyLabelsShown_ = false;
  drawKeyLabelRow();
}

void Console::selectTextMode() {
  // The console is a colour text screen from the start and no other mode
  // exists, so selecting it keeps contents, colours and cursor as they are.
}

void Console::setColor(std::optional<int> foreground, std::optional<int> background,
                       std::optional<int> border, SourceLocation where) {
  // A call that gives no colour at all is an error too. The checks stand before the assignments,
  // so a refused call changes nothing.
  const bool none = !foreground && !background && !border;
  const bool foregroundBad = foreground && (*foreground < 0 || *foreground > 31);
  const bool backgroundBad = background && (*background < 0 || *background > 15);
  const bool borderBad = border && (*border < 0 || *border > 15);
  if (none || foregroundBad || backgroundBad || borderBad) {
    raiseError(errors::illegalFunctionCall, where);
  }
  foreground_ = foreground.value_or(foreground_);
  background_ = background.value_or(background_);
  border_ = border.value_or(border_);
  // Cells already written keep their old attribute.
  textAttribute_ = attributeOf(foreground_, background_);
  screen_.setBorder(static_cast<std::uint8_t>(border_));
}

void Console::clearScreen() {
  for (int row = windowTop; row <= windowBottom; ++row) {
    screen_.fillRow(row, Cell{' ', textAttribute_});
  }
  // The labels are hidden whenever the screen is cleared by the program, so
  // row 25 is blanked too.
  screen_.fillRow(keyLabelRow, Cell{' ', textAttribute_});
  cursorRow_ = windowTop;
  cursorColumn_ = 1;
}

void Console::moveCursor(std::optional<int> row, std::optional<int> column, SourceLocation where) {
  // Row 25 can be reached only while the labels are hidden. Column 81 cannot be asked for; it
  // arises from writing.
  const bool rowBad = row && !(insideWindow(*row) || (*row == keyLabelRow && !keyLabelsShown_));
  const bool columnBad = column && (*column < 1 || *column > screenColumns);
  if (rowBad || columnBad) raiseError(errors::illegalFunctionCall, where);
  cursorRow_ = row.value_or(cursorRow_);
  cursorColumn_ = column.value_or(cursorColumn_);
}

void Console::endLine() {
  cursorColumn_ = 1;
  // A line ended on row 25 continues on the window's last row, after a scroll.
  if (cursorRow_ == keyLabelRow) cursorRow_ = windowBottom;
  if (cursorRow_ == windowBottom) {
    screen_.scrollWindowUp(textAttribute_);
  } else {
    ++cursorRow_;
  }
}

void Console::writeGlyph(std::uint8_t code) {
  // The wrap waits for the next glyph, so filling the last column of the bottom row does not
  // scroll by itself.
  if (cursorColumn_ > screenColumns) endLine();
  screen_.setCell(cursorRow_, cursorColumn_, Cell{code, textAttribute_});
  ++cursorColumn_;
}

void Console::putChar(std::uint8_t code) {
  switch (code) {
    case 7: bell(); return;
    // Writes at least one blank, over whatever stands there, up to column 9, 17 and so on; from
    // column 9 it writes eight.
    case 9: do { writeGlyph(' ');
      } while ((cursorColumn_ - 1) % 8 != 0);
      return;
    case 10:
    // Either code ends the line, so a 13 followed by a 10 ends two.
    case 13: endLine(); return;
    case 11:
      cursorRow_ = windowTop;
      cursorColumn_ = 1;
      return;
    case 12: clearScreen(); return;
    case 28: {  // right; a pending wrap counts as column 80
      const int column = std::min(cursorColumn_, screenColumns);
      if (column < screenColumns) {
        cursorColumn_ = column + 1;
      } else if (insideWindow(cursorRow_) && cursorRow_ != windowBottom) {
        ++cursorRow_;
        cursorColumn_ = 1;
      } else {
        cursorColumn_ = screenColumns;
      }
      return;
    }
    case 29: {  // left
      // From a pending wrap this goes to column 79.
      const int column = std::min(cursorColumn_, screenColumns);
      if (column > 1) {
        cursorColumn_ = column - 1;
      } else if (insideWindow(cursorRow_) && cursorRow_ != windowTop) {
        --cursorRow_;
        cursorColumn_ = screenColumns;
      }
      return;
    }
    case 30:
      if (insideWindow(cursorRow_) && cursorRow_ > windowTop) --cursorRow_;
      return;
    case 31:
      if (insideWindow(cursorRow_) && cursorRow_ < windowBottom) ++cursorRow_;
      return;
    default: writeGlyph(code);
  }
}

void Console::printText(std::string_view text) {
  // The fit rule: an item that does not fit in the rest of the row starts on
  // the next one, unless the cursor already stands at column 1.
  const int columnsLeft = screenColumns - (cursorColumn_ - 1);
  // At column 75 six columns are left, so seven characters start on the next row. Control codes
  // count as one column each here.
  if (columnsLeft < static_cast<int>(text.size()) && cursorColumn_ != 1) endLine();
  for (char c : text) putChar(static_cast<std::uint8_t>(c));
}

void Console::bell() {
  // A tone still sounding is waited out before the bell, with the screen shown meanwhile.
  if (tones_.toneSounding()) afterShowing([this] { tones_.waitWhileSounding(); });
  display_.ringBell(screenToShow());
}

void Console::sleepFor(Clock& clock, std::chrono::nanoseconds duration) {
  afterShowing([&] { display_.sleepFor(clock, duration); });
}

void Console::switchKeyLabels() {
  keyLabelsShown_ = !keyLabelsShown_;
  drawKeyLabelRow();
}

void Console::drawKeyLabelRow() {
  screen_.fillRow(keyLabelRow, Cell{' ', textAttribute_});
  if (!keyLabelsShown_) return;
  // The key numbers 1 to 10, each at the start of an 8-column field.
  for (int key = 1; key <= 10; ++key) {
    // The fields start at columns 1, 9 and so on up to 73, where key 10 takes two cells.
    const int column = 1 + (key - 1) * 8;
    if (key < 10) {
      screen_.setCell(keyLabelRow, column,
                      Cell{static_cast<std::uint8_t>('0' + key), textAttribute_});
    } else {
      screen_.setCell(keyLabelRow, column, Cell{'1', textAttribute_});
      screen_.setCell(keyLabelRow, column + 1, Cell{'0', textAttribute_});
    }
  }
}

void Console::placeCursor(int row, int column) {
  // Column 81 is allowed, so that a pending wrap can be put back.
  BRAINTEASERS_ASSERT(row >= 1 && row <= screenRows && column >= 1 && column <= screenColumns + 1);
  cursorRow_ = row;
  cursorColumn_ = column;
}

void Console::showCursorMark(CursorShape shape) {
  // A pending wrap shows its mark on column 80, while the cursor itself stays at 81.
  screen_.setCursorMark(
      CursorMark{true, cursorRow_, std::min(cursorColumn_, screenColumns), shape});
}

void Console::hideCursorMark() {
  CursorMark mark = screen_.cursorMark();
  mark.visible = false;
  screen_.setCursorMark(mark);
}

const Screen& Console::screenToShow() {
  // The screen learns the cursor position only here, so whatever goes to the display must come
  // through this method.
  screen_.setOutputPosition(cursorRow_, cursorColumn_);
  return screen_;
}

void Console::present() {
  display_.present(screenToShow());
  // What the display has shown is no longer news to it.
  screen_.clearDamage();
}

}  // namespace console
