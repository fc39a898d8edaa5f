#include "terminal/cursor_moves.h"

#include <array>
#include <cstdlib>

#include "terminal/control_sequences.h"

namespace terminal {
namespace {

// A move is at most a vertical piece and a horizontal piece.
enum class Piece {
  none,
  position,        // CUP row;column
  column,          // CHA column
  row,             // VPA row
  right,           // CUF n
  left,            // CUB n
  down,            // CUD n
  up,              // CUU n
  carriageReturn,  // CR
  lineFeeds,       // CR, then n LF
  backspaces,      // n BS
  reverseIndexes,  // n RI
};

struct Step {
  Piece piece = Piece::none;
  int count = 0;  // or the row of a CUP
  int column = 0;
};

int digits(int n) { return n < 10 ? 1 : (n < 100 ? 2 : 3); }

// CSI n final, the parameter left out when it is 1.
int sequenceCost(int n) { return n == 1 ? 3 : 3 + digits(n); }

int costOf(const Step& step) {
  switch (step.piece) {
    case Piece::none: return 0;
    case Piece::position:
      if (step.column == 1) return step.count == 1 ? 3 : 3 + digits(step.count);
      return 4 + digits(step.count) + digits(step.column);
    case Piece::column:
    case Piece::row:
    case Piece::right:
    case Piece::left:
    case Piece::down:
    case Piece::up: return sequenceCost(step.count);
    case Piece::carriageReturn: return 1;
    case Piece::lineFeeds: return 1 + step.count;
    case Piece::backspaces: return step.count;
    case Piece::reverseIndexes: return 2 * step.count;
  }
  return 0;
}

void append(std::string& bytes, const Step& step) {
  switch (step.piece) {
    case Piece::none: return;
    case Piece::position: bytes += cursorPosition(step.count, step.column); return;
    case Piece::column: bytes += controlSequence(step.count, 'G'); return;
    case Piece::row: bytes += controlSequence(step.count, 'd'); return;
    case Piece::right: bytes += controlSequence(step.count, 'C'); return;
    case Piece::left: bytes += controlSequence(step.count, 'D'); return;
    case Piece::down: bytes += controlSequence(step.count, 'B'); return;
    case Piece::up: bytes += controlSequence(step.count, 'A'); return;
    case Piece::carriageReturn: bytes += '\r'; return;
    case Piece::lineFeeds:
      bytes += '\r';
      bytes.append(static_cast<std::size_t>(step.count), '\n');
      return;
    case Piece::backspaces: bytes.append(static_cast<std::size_t>(step.count), '\b'); return;
    case Piece::reverseIndexes:
      for (int i = 0; i < step.count; ++i) bytes += reverseIndex;
      return;
  }
}

struct Move {
  Step vertical;
  Step horizontal;
  int cost = 0;
};

void keepCheaper(Move& best, Step vertical, Step horizontal) {
  const int cost = costOf(vertical) + costOf(horizontal);
  if (cost < best.cost) best = {vertical, horizontal, cost};
}

// Along the row, from a known or unknown (0) column.
Step alongRow(int from, int to) {
  if (from == to) return {};
  Step best = to == 1 ? Step{Piece::carriageReturn} : Step{Piece::column, to};
  if (from == 0) return best;
  const int distance = std::abs(to - from);
  auto keep = [&best](Step candidate) {
    if (costOf(candidate) < costOf(best)) best = candidate;
  };
  if (to > from) {
    keep({Piece::right, distance});
  } else {
    keep({Piece::left, distance});
    keep({Piece::backspaces, distance});
  }
  return best;
}

Move cheapestMove(CursorPosition from, CursorPosition to) {
  Move best{{Piece::position, to.row, to.column}, {}, 0};
  best.cost = costOf(best.vertical);
  if (from.row == 0) return best;
  if (from.row == to.row) {
    keepCheaper(best, {}, alongRow(from.column, to.column));
    return best;
  }
  const int rows = std::abs(to.row - from.row);
  // Vertical moves that keep the column, then along the row; or CR LF ...,
  // which lands in column 1 whatever the terminal does with LF.
  const Step keepColumn = to.row > from.row ? Step{Piece::down, rows} : Step{Piece::up, rows};
  keepCheaper(best, keepColumn, alongRow(from.column, to.column));
  keepCheaper(best, {Piece::row, to.row}, alongRow(from.column, to.column));
  if (to.row > from.row) {
    keepCheaper(best, {Piece::lineFeeds, rows}, alongRow(1, to.column));
  } else {
    keepCheaper(best, {Piece::reverseIndexes, rows}, alongRow(from.column, to.column));
  }
  return best;
}

}  // namespace

std::string cursorMove(CursorPosition from, CursorPosition to) {
  const Move move = cheapestMove(from, to);
  std::string bytes;
  append(bytes, move.vertical);
  append(bytes, move.horizontal);
  return bytes;
}

int cursorMoveCost(CursorPosition from, CursorPosition to) { return cheapestMove(from, to).cost; }

}  // namespace terminal
