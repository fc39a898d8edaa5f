#pragma once
// One line being edited: the text typed so far, the cursor index in it, the
// insert mode, the characters typed ahead and not yet put in, and where the
// line stands on the screen.
//
// Between keys these hold: the line has at most 255 characters, none of
// them code 0; the cursor index lies in 0 to the line's length; at most 16
// characters are pending; the screen shows the line cell by cell from the
// origin on, continuing at column 1 of the next row after column 80; and
// the console cursor stands on the cell of the cursor index, never at the
// pending wrap (column 81). When the window scrolls under the line, the
// origin moves up with it. The origin column is 1 to 80.
//
// LineEditor::editLine runs a session until Enter; the fuzz target runs one
// key at a time to check the invariants after every key.

#include <cstddef>
#include <string>

#include "console/console.h"
#include "console/key_event.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/source_location.h"

namespace console {

struct ScreenPosition {
  int row = 1;
  int column = 1;
  bool operator==(const ScreenPosition&) const = default;
};

class LineEditSession {
 public:
  // Starts editing at the cursor; a pending wrap first moves it to column 1
  // of the next row, onto a blank.
  LineEditSession(Console& console, Keyboard& keyboard);

  // One turn of the editing loop: takes the text typed ahead into the
  // pending batches, puts the pending characters in when no key is waiting,
  // waits for a key with the cursor mark shown, and acts on it. True once
  // Enter has finished the line; the console cursor then stands where Enter
  // was pressed.
  bool step(SourceLocation where);

  const std::string& line() const { return line_; }
  std::size_t cursorIndex() const { return cursorIndex_; }
  bool insertMode() const { return insertMode_; }
  std::size_t pendingCount() const { return pending_.size(); }
  ScreenPosition origin() const { return origin_; }
  // The screen cell of a position in the line (it may lie below the window
  // when the line ends at column 80 of its last row).
  ScreenPosition cellOf(std::size_t index) const;

  static constexpr std::size_t maximumLength = LineEditor::maximumLength;
  static constexpr std::size_t maximumPending = 16;

 private:
  bool act(KeyEvent key, SourceLocation where);
  void takeTypedText();
  void putPendingIn();
  void putIn(std::string_view text);
  void backspace();
  void deleteAtCursor();
  void clear();
  void deleteToEnd();
  void oneRight();
  void tab();
  void wordLeft();
  void wordRight();
  void moveTo(std::size_t index);
  void finish();

  // The display: the line rewritten from `from` to its end, blanks over
  // what it lost since it was oldLength long, then the cursor on its cell.
  void redisplay(std::size_t from, std::size_t oldLength);
  void writeFrom(std::size_t from, std::size_t oldLength);
  void showCursorAt(std::size_t index);
  void placeWriteCursor(std::size_t index);
  void followScrolls();

  Console& console_;
  Keyboard& keyboard_;
  std::string line_;
  std::size_t cursorIndex_ = 0;
  bool insertMode_ = false;
  std::string pending_;
  ScreenPosition origin_;
  std::uint64_t scrollsSeen_ = 0;
};

}  // namespace console
