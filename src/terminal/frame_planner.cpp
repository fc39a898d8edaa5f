#include "terminal/frame_planner.h"

#include <string_view>
#include <utility>

#include "console/check.h"
#include "terminal/code_page_437.h"
#include "terminal/control_sequences.h"

namespace terminal {
namespace {

using console::screenColumns;

PenNeed needOf(const ShownCell& cell) {
  if (cell.isBlank()) return {std::nullopt, cell.background, std::nullopt};
  return {cell.foreground, cell.background, cell.blink};
}

// Draws the rows one after another into one plan.
class Planner {
 public:
  Planner(const PlanSettings& settings, const ShownCells& shown, const ShownCells& target,
          const PlanStart& start)
      : settings_(settings),
        shown_(shown),
        target_(target),
        start_(start),
        plan_{{}, start.cursor, start.pen} {}

  Plan run(console::RowSet rows, std::optional<CursorPosition> finalCursor) {
    BRAINTEASERS_ASSERT(!finalCursor ||
                        (finalCursor->row >= 1 && finalCursor->row <= settings_.rows &&
                         finalCursor->column >= 1 && finalCursor->column <= screenColumns));
    for (int row = 1; row <= settings_.rows; ++row) {
      if (rows.contains(row)) planRow(row);
    }
    if (finalCursor) moveTo(*finalCursor);
    return std::move(plan_);
  }

 private:
  bool wide() const { return settings_.terminalColumns > screenColumns; }
  // Without background-colour erase an erase shows the default background
  // whatever the pen has, so it serves only where that is wanted.
  bool mayErase(std::uint8_t background) const {
    return settings_.backgroundErase || background == defaultColour;
  }
  const ShownCell& target(int row, int column) const { return cellAt(target_, row, column); }
  bool changed(int row, int column) const {
    return target(row, column) != cellAt(shown_, row, column);
  }
  // The first changed column from `column` on, 0 for none.
  int nextChange(int row, int column) const {
    for (; column <= screenColumns; ++column) {
      if (changed(row, column)) return column;
    }
    return 0;
  }
  // The cost of a move along the row to `column` (none for 0: nothing
  // left to draw).
  static int moveCost(CursorPosition from, int column) {
    return column == 0 ? 0 : cursorMoveCost(from, {from.row, column});
  }

  void moveTo(CursorPosition to) {
    plan_.bytes += cursorMove(plan_.cursor, to);
    plan_.cursor = to;
  }
  void setPen(const PenNeed& need) {
    const PenChange change = changePen(settings_.mode, plan_.pen, need);
    plan_.bytes += change.bytes;
    plan_.pen = change.pen;
  }
  void write(int row, int column) {
    const ShownCell& cell = target(row, column);
    setPen(needOf(cell));
    plan_.bytes += glyphBytes(cell.code);
    // After the last column an 80-column terminal holds the cursor there
    // with a wrap pending.
    plan_.cursor = {row, column < screenColumns || wide() ? column + 1 : 0};
  }
  void erase(std::uint8_t background, std::string_view control) {
    setPen({std::nullopt, background, std::nullopt});
    plan_.bytes += control;
  }

  // Whether writing the cells from `from` up to `to` again, with the pen
  // as it is, takes fewer bytes than `limit`. The count stops once it
  // cannot: a move costs a few bytes, the cells between may be many.
  bool rewriteCheaper(int row, int from, int to, int limit) const {
    Pen pen = plan_.pen;
    int cost = 0;
    for (int column = from; column < to && cost < limit; ++column) {
      const ShownCell& cell = target(row, column);
      const PenChange change = changePen(settings_.mode, pen, needOf(cell));
      pen = change.pen;
      cost += static_cast<int>(change.bytes.size() + glyphBytes(cell.code).size());
    }
    return cost < limit;
  }

  // The cursor to a changed cell: the unchanged cells between written
  // again where that costs less than a move over them.
  void reach(int row, int column) {
    const CursorPosition to{row, column};
    if (plan_.cursor == to) return;
    const int from = plan_.cursor.row == row ? plan_.cursor.column : 0;
    if (from > 0 && from < column &&
        rewriteCheaper(row, from, column, cursorMoveCost(plan_.cursor, to))) {
      for (int skipped = from; skipped < column; ++skipped) write(row, skipped);
    } else {
      moveTo(to);
    }
  }

  void planRow(int row) {
    bool outsideRight =
        !wide() || start_.outsideBackground[static_cast<std::size_t>(row - 1)] == settings_.border;
    int column = nextChange(row, 1);
    while (column != 0) {
      reach(row, column);
      const ShownCell& cell = target(row, column);
      if (cell.isBlank() && mayErase(cell.background)) {
        // The run of blanks alike from here, and its last changed cell.
        int runEnd = column;
        int lastChanged = column;
        while (runEnd < screenColumns && target(row, runEnd + 1) == cell) {
          ++runEnd;
          if (changed(row, runEnd)) lastChanged = runEnd;
        }
        const int next = nextChange(row, runEnd + 1);
        const int blanksCost = lastChanged - column + 1 + moveCost({row, lastChanged + 1}, next);
        // EL also erases right of column 80: only in the border's colour.
        const bool toLineEnd =
            runEnd == screenColumns && (!wide() || cell.background == settings_.border);
        if (toLineEnd && (blanksCost > static_cast<int>(std::string_view(eraseToLineEnd).size()) ||
                          !outsideRight)) {
          erase(cell.background, eraseToLineEnd);
          outsideRight = true;
          break;
        }
        const std::string eraseCells = controlSequence(runEnd - column + 1, 'X');
        if (static_cast<int>(eraseCells.size()) + moveCost({row, column}, next) < blanksCost) {
          erase(cell.background, eraseCells);
          column = next;
          continue;
        }
      }
      write(row, column);
      column = nextChange(row, column + 1);
    }
    if (!outsideRight) mendOutside(row);
  }

  // The cells right of column 80 in the border colour.
  void mendOutside(int row) {
    moveTo({row, screenColumns + 1});
    if (mayErase(settings_.border)) {
      erase(settings_.border, eraseToLineEnd);
      return;
    }
    // Blanks up to the last column, where the cursor then waits for a wrap.
    setPen({std::nullopt, settings_.border, std::nullopt});
    plan_.bytes.append(static_cast<std::size_t>(settings_.terminalColumns - screenColumns), ' ');
    plan_.cursor = {row, 0};
  }

  const PlanSettings& settings_;
  const ShownCells& shown_;
  const ShownCells& target_;
  const PlanStart& start_;
  Plan plan_;
};

}  // namespace

Plan planFrame(const PlanSettings& settings, const ShownCells& shown, const ShownCells& target,
               console::RowSet rows, const PlanStart& start,
               std::optional<CursorPosition> finalCursor) {
  return Planner(settings, shown, target, start).run(rows, finalCursor);
}

}  // namespace terminal
