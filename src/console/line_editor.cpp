#include "console/line_editor.h"

#include <algorithm>
#include <array>
#include <span>

#include "console/line_edit_session.h"
#include "console/run_error.h"

namespace console {
namespace {

enum class EditFunction {
  typed,
  finish,
  backspace,
  tab,
  clear,
  toStart,
  toEnd,
  oneLeft,
  oneRight,
  wordLeft,
  wordRight,
  deleteToEnd,
  switchInsert,
  deleteAtCursor,
  switchKeyLabels,
  nothing,
  breakRun,
  bell,
  endOfInput,
};

struct KeyAction {
  EditFunction function;
  bool insertOff;  // insert mode switched off before the function
};

constexpr bool off = true;
constexpr bool kept = false;

KeyAction characterAction(std::uint8_t code) {
  switch (code) {
    case 13: return {EditFunction::finish, off};
    case 8: return {EditFunction::backspace, kept};
    case 9: return {EditFunction::tab, kept};
    case 27:
    case 21: return {EditFunction::clear, off};
    case 11: return {EditFunction::toStart, off};
    case 14: return {EditFunction::toEnd, off};
    case 29: return {EditFunction::oneLeft, off};
    case 28: return {EditFunction::oneRight, off};
    case 2: return {EditFunction::wordLeft, off};
    case 6: return {EditFunction::wordRight, off};
    case 5: return {EditFunction::deleteToEnd, off};
    case 18: return {EditFunction::switchInsert, kept};
    case 20: return {EditFunction::switchKeyLabels, kept};
    case 10: return {EditFunction::nothing, off};
    case 3: return {EditFunction::breakRun, off};
    case 7:
    case 12:
    case 30:
    case 31: return {EditFunction::bell, kept};
    // Only a redirected standard input can give a zero byte; the line holds
    // codes 1 to 255, so it is passed over.
    case 0: return {EditFunction::nothing, kept};
    default: return {EditFunction::typed, kept};
  }
}

KeyAction extendedAction(std::uint8_t code) {
  switch (code) {
    case keys::home: return {EditFunction::toStart, off};
    case keys::end: return {EditFunction::toEnd, off};
    case keys::left: return {EditFunction::oneLeft, off};
    case keys::right: return {EditFunction::oneRight, off};
    case keys::ctrlLeft: return {EditFunction::wordLeft, off};
    case keys::ctrlRight: return {EditFunction::wordRight, off};
    case keys::ctrlEnd: return {EditFunction::deleteToEnd, off};
    case keys::insert: return {EditFunction::switchInsert, kept};
    case keys::del: return {EditFunction::deleteAtCursor, kept};
    case keys::f11:
    case keys::f12: return {EditFunction::nothing, kept};
    default:
      if (code >= keys::f1 && code <= keys::f10) return {EditFunction::nothing, kept};
      return {EditFunction::bell, kept};
  }
}

KeyAction actionOf(KeyEvent key) {
  switch (key.kind) {
    case KeyKind::character: return characterAction(key.code);
    case KeyKind::extended: return extendedAction(key.code);
    case KeyKind::breakKey: return {EditFunction::breakRun, off};
    case KeyKind::endOfInput: return {EditFunction::endOfInput, kept};
  }
  return {EditFunction::nothing, kept};
}

// Words, for word left and word right, are runs of ASCII letters and digits.
bool isWordCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string LineEditor::editLine(SourceLocation where) {
  LineEditSession session(console_, keyboard_);
  while (!session.step(where)) {
  }
  return session.line();
}

LineEditSession::LineEditSession(Console& console, Keyboard& keyboard)
    : console_(console), keyboard_(keyboard) {
  pending_.reserve(maximumPending);
  if (console_.cursorColumn() > screenColumns) {
    // The prompt filled its row: the line starts on a blank at column 1 of
    // the next row, so the cursor mark shows where typing goes.
    console_.writeGlyph(' ');
    console_.placeCursor(console_.cursorRow(), 1);
  }
  origin_ = {console_.cursorRow(), console_.cursorColumn()};
  scrollsSeen_ = console_.screen().scrollCount();
}

bool LineEditSession::step(SourceLocation where) {
  takeTypedText();
  if (!pending_.empty() && !keyboard_.keyWaiting()) putPendingIn();
  console_.showCursorMark(insertMode_ ? CursorShape::lowerHalf : CursorShape::thinUnderline);
  const KeyEvent key = keyboard_.waitKey();
  console_.hideCursorMark();
  const bool finished = act(key, where);
  // What holds between keys (line_edit_session.h).
  BRAINTEASERS_ASSERT(line_.size() <= maximumLength && line_.find('\0') == std::string::npos);
  BRAINTEASERS_ASSERT(cursorIndex_ <= line_.size());
  BRAINTEASERS_ASSERT(pending_.size() <= maximumPending);
  BRAINTEASERS_ASSERT(origin_.column >= 1 && origin_.column <= screenColumns);
  BRAINTEASERS_ASSERT(finished || (console_.cursorColumn() <= screenColumns &&
                                   ScreenPosition{console_.cursorRow(), console_.cursorColumn()} ==
                                       cellOf(cursorIndex_)));
  return finished;
}

bool LineEditSession::act(KeyEvent key, SourceLocation where) {
  const KeyAction action = actionOf(key);
  if (action.function == EditFunction::typed) {
    if (pending_.size() == maximumPending) putPendingIn();
    pending_.push_back(static_cast<char>(key.code));
    return false;
  }
  putPendingIn();
  if (action.insertOff) insertMode_ = false;
  switch (action.function) {
    case EditFunction::typed: break;
    case EditFunction::finish: finish(); return true;
    case EditFunction::backspace: backspace(); break;
    case EditFunction::tab: tab(); break;
    case EditFunction::clear: clear(); break;
    case EditFunction::toStart: moveTo(0); break;
    case EditFunction::toEnd: moveTo(line_.size()); break;
    case EditFunction::oneLeft: moveTo(cursorIndex_ > 0 ? cursorIndex_ - 1 : 0); break;
    case EditFunction::oneRight: oneRight(); break;
    case EditFunction::wordLeft: wordLeft(); break;
    case EditFunction::wordRight: wordRight(); break;
    case EditFunction::deleteToEnd: deleteToEnd(); break;
    case EditFunction::switchInsert: insertMode_ = !insertMode_; break;
    case EditFunction::deleteAtCursor: deleteAtCursor(); break;
    case EditFunction::switchKeyLabels: console_.switchKeyLabels(); break;
    case EditFunction::nothing: break;
    case EditFunction::bell: console_.bell(); break;
    case EditFunction::breakRun: moveTo(line_.size()); reportBreak();
    case EditFunction::endOfInput:
      moveTo(line_.size());
      raiseError(errors::inputPastEndOfFile, where);
  }
  return false;
}

// The text typed ahead joins the pending batch in runs, as it would one key
// at a time: a full batch is put in before the next character joins.
void LineEditSession::takeTypedText() {
  for (;;) {
    if (pending_.size() == maximumPending) putPendingIn();
    std::array<char, maximumPending> text;
    const std::size_t count =
        keyboard_.takeText(std::span(text).first(maximumPending - pending_.size()));
    if (count == 0) return;
    pending_.append(text.data(), count);
  }
}

void LineEditSession::putPendingIn() {
  if (pending_.empty()) return;
  // Whether keys arrive in one batch or several depends only on how fast
  // they come, so a batch that would pass the limit puts in as many as fit:
  // the line is always the first characters typed, whatever the timing.
  const std::size_t room = maximumLength - (insertMode_ ? line_.size() : cursorIndex_);
  const bool fits = pending_.size() <= room;
  if (!fits) pending_.resize(room);
  if (!pending_.empty()) putIn(pending_);
  pending_.clear();
  if (!fits) console_.bell();
}

void LineEditSession::putIn(std::string_view text) {
  const std::size_t oldLength = line_.size();
  const std::size_t newLength =
      insertMode_ ? oldLength + text.size() : std::max(oldLength, cursorIndex_ + text.size());
  if (newLength > maximumLength) {
    // A Tab is one key: its blanks go in all or none.
    console_.bell();
    return;
  }
  const std::size_t from = cursorIndex_;
  if (insertMode_) {
    line_.insert(from, text);
  } else {
    line_.replace(from, std::min(text.size(), oldLength - from), text);
  }
  cursorIndex_ = from + text.size();
  redisplay(from, oldLength);
}

void LineEditSession::backspace() {
  if (line_.empty()) return;
  const std::size_t oldLength = line_.size();
  // At the start of the line the character at the cursor goes instead.
  if (cursorIndex_ > 0) --cursorIndex_;
  line_.erase(cursorIndex_, 1);
  redisplay(cursorIndex_, oldLength);
}

void LineEditSession::deleteAtCursor() {
  if (cursorIndex_ >= line_.size()) return;
  const std::size_t oldLength = line_.size();
  line_.erase(cursorIndex_, 1);
  redisplay(cursorIndex_, oldLength);
}

void LineEditSession::clear() {
  const std::size_t oldLength = line_.size();
  line_.clear();
  cursorIndex_ = 0;
  redisplay(0, oldLength);
}

void LineEditSession::deleteToEnd() {
  const std::size_t oldLength = line_.size();
  line_.erase(cursorIndex_);
  redisplay(cursorIndex_, oldLength);
}

void LineEditSession::oneRight() {
  if (cursorIndex_ < line_.size()) {
    moveTo(cursorIndex_ + 1);
  } else {
    // At the end of the line Right types a blank.
    pending_.push_back(' ');
  }
}

void LineEditSession::tab() {
  // Tab stops count from the start of the line, not from the screen column.
  putIn(std::string(8 - cursorIndex_ % 8, ' '));
}

void LineEditSession::wordLeft() {
  std::size_t index = cursorIndex_;
  while (index > 0 && !isWordCharacter(line_[index - 1])) --index;
  while (index > 0 && isWordCharacter(line_[index - 1])) --index;
  moveTo(index);
}

void LineEditSession::wordRight() {
  std::size_t index = cursorIndex_;
  while (index < line_.size() && isWordCharacter(line_[index])) ++index;
  while (index < line_.size() && !isWordCharacter(line_[index])) ++index;
  moveTo(index);
}

void LineEditSession::moveTo(std::size_t index) {
  cursorIndex_ = index;
  showCursorAt(index);
}

void LineEditSession::finish() {
  // The cursor passes over the rest of the line to its end (rewriting it,
  // which changes nothing visible), then goes back to where Enter was
  // pressed: the line end that follows starts from that row. The position is
  // kept as screen coordinates, as the cursor itself would be.
  const ScreenPosition enterPressedAt{console_.cursorRow(), console_.cursorColumn()};
  writeFrom(cursorIndex_, line_.size());
  showCursorAt(line_.size());
  console_.placeCursor(enterPressedAt.row, enterPressedAt.column);
}

ScreenPosition LineEditSession::cellOf(std::size_t index) const {
  const std::size_t offset = static_cast<std::size_t>(origin_.column - 1) + index;
  return {origin_.row + static_cast<int>(offset / screenColumns),
          static_cast<int>(offset % screenColumns) + 1};
}

void LineEditSession::redisplay(std::size_t from, std::size_t oldLength) {
  writeFrom(from, oldLength);
  showCursorAt(cursorIndex_);
}

void LineEditSession::writeFrom(std::size_t from, std::size_t oldLength) {
  placeWriteCursor(from);
  // Every code is drawn as its glyph: control codes in the line are shown,
  // never performed.
  for (std::size_t index = from; index < line_.size(); ++index) {
    console_.writeGlyph(static_cast<std::uint8_t>(line_[index]));
  }
  for (std::size_t index = line_.size(); index < oldLength; ++index) console_.writeGlyph(' ');
  followScrolls();
}

void LineEditSession::showCursorAt(std::size_t index) {
  placeWriteCursor(index);
  if (console_.cursorColumn() <= screenColumns) return;
  // At the pending wrap the cursor mark would show on column 80, one cell
  // short of where the next character goes: the character at the cursor
  // index (a blank past the end) is written at column 1 of the next row,
  // scrolling if that row is not there yet, and the cursor put back on it.
  console_.writeGlyph(index < line_.size() ? static_cast<std::uint8_t>(line_[index]) : ' ');
  followScrolls();
  const ScreenPosition cell = cellOf(index);
  console_.placeCursor(cell.row, cell.column);
}

void LineEditSession::placeWriteCursor(std::size_t index) {
  // Just after the cell before the index (column 81 at the end of a row),
  // so that the next write wraps and scrolls as output does.
  if (index == 0) {
    console_.placeCursor(origin_.row, origin_.column);
    return;
  }
  const ScreenPosition before = cellOf(index - 1);
  console_.placeCursor(before.row, before.column + 1);
}

void LineEditSession::followScrolls() {
  const std::uint64_t scrolls = console_.screen().scrollCount();
  origin_.row -= static_cast<int>(scrolls - scrollsSeen_);
  scrollsSeen_ = scrolls;
}

}  // namespace console
