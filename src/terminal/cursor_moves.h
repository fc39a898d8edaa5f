#pragma once
// The fewest bytes that move a terminal's cursor, with the scroll margins
// at their default (the whole screen). Rows and columns count from 1; 0
// stands for a row or column the writer does not know (at the start, or
// after a character went into the last column of an 80-column terminal,
// where the cursor waits for a wrap and only absolute column moves are
// safe).

#include <string>

namespace terminal {

struct CursorPosition {
  int row = 0;
  int column = 0;
  bool operator==(const CursorPosition&) const = default;
};

// Among absolute (CUP, CHA, VPA) and relative moves (CUU/CUD/CUF/CUB, CR,
// CR LF, BS, RI), the shortest. LF is only ever sent with a CR before it, so
// the result does not depend on the terminal's output processing, and only
// to go down, so it never scrolls.
std::string cursorMove(CursorPosition from, CursorPosition to);
// Its length, found without making it.
int cursorMoveCost(CursorPosition from, CursorPosition to);

}  // namespace terminal
