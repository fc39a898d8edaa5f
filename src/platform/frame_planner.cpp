#include "platform/frame_planner.h"

#include <algorithm>
#include <vector>

#include "platform/code_page_437.h"
#include "platform/control_sequences.h"

namespace platform {
namespace {

using console::screenColumns;
using console::screenRows;

// No cursor move within the 80 x 25 costs more than CUP to row 25, column
// 80 does. Rewriting an unchanged cell costs at least a byte, so stopping
// further than this before the next change to write on from there never
// beats moving straight to it.
constexpr int longestMove = 8;

// How many states (cursor and pen) the search follows from each cell: the
// cheapest, as screens use few colours and costlier states seldom win back.
constexpr std::size_t statesFollowed = 8;

enum class Action { carry, move, write, erase, eraseToEnd, mendOutside };

// A state on the way through the frame: every cell before `column` of the
// row is done (for a carry: the whole row before), and the terminal's
// cursor and pen are as given. `previous` links back along the cheapest
// way here.
struct Node {
  int cost = 0;
  CursorPosition cursor;
  Pen pen;
  int previous = -1;
  Action action = Action::carry;
  int row = 0;
  int column = 0;
  int count = 0;  // cells erased by ECH
};

struct Step {
  int cost = 0;
  CursorPosition cursor;
  Pen pen;
};

PenNeed needOf(const ShownCell& cell) {
  if (cell.isBlank()) return {std::nullopt, cell.background, std::nullopt};
  return {cell.foreground, cell.background, cell.blink};
}

class Planner {
 public:
  Planner(const PlanSettings& settings, PenCosts& costs, const ShownCells& shown,
          const ShownCells& target, const PlanStart& start)
      : settings_(settings), costs_(costs), shown_(shown), target_(target), start_(start) {
    nodes_.push_back(Node{0, start.cursor, start.pen});
  }

  Plan run(std::optional<CursorPosition> finalCursor) {
    std::vector<int> entries{0};
    for (int row = 1; row <= settings_.rows; ++row) planRow(row, entries);

    int best = entries.front();
    std::size_t bestCost = SIZE_MAX;
    for (int entry : entries) {
      const Node& node = nodes_[static_cast<std::size_t>(entry)];
      std::size_t cost = static_cast<std::size_t>(node.cost);
      if (finalCursor) cost += static_cast<std::size_t>(moveTo(node.cursor, *finalCursor, nullptr));
      if (cost < bestCost) {
        bestCost = cost;
        best = entry;
      }
    }
    return reconstruct(best, finalCursor);
  }

 private:
  bool wide() const { return settings_.terminalColumns > screenColumns; }
  // Without background-colour erase an erase shows the default background
  // whatever the pen has, so it serves only where that is wanted.
  bool mayErase(std::uint8_t background) const {
    return settings_.backgroundErase || background == defaultColour;
  }

  const ShownCell& target(int row, int column) const { return cellAt(target_, row, column); }

  // The pen change (and its bytes, when asked for).
  int changeTo(const Pen& from, const PenNeed& need, Pen& after, std::string* bytes) {
    if (bytes == nullptr) return costs_.penChange(from, need, after);
    PenChange change = changePen(settings_.mode, from, need);
    *bytes += change.bytes;
    after = change.pen;
    return static_cast<int>(change.bytes.size());
  }

  int moveTo(CursorPosition from, CursorPosition to, std::string* bytes) {
    if (bytes == nullptr) return cursorMoveCost(from, to);
    const std::string move = cursorMove(from, to);
    *bytes += move;
    return static_cast<int>(move.size());
  }

  // What an action does from a state: its cost, the cursor and pen after
  // it, and its bytes when asked for.
  Step step(const Node& from, Action action, int row, int column, int count,
            std::string* bytes = nullptr) {
    Step result{0, from.cursor, from.pen};
    switch (action) {
      case Action::carry:
        break;
      case Action::move:
        result.cost = moveTo(from.cursor, {row, column}, bytes);
        result.cursor = {row, column};
        break;
      case Action::write: {
        const ShownCell& cell = target(row, column);
        const std::string& glyph = glyphBytes(cell.code);
        result.cost =
            changeTo(from.pen, needOf(cell), result.pen, bytes) + static_cast<int>(glyph.size());
        if (bytes != nullptr) *bytes += glyph;
        // After the last column an 80-column terminal holds the cursor
        // there with a wrap pending.
        result.cursor = {row, column < screenColumns || wide() ? column + 1 : 0};
        break;
      }
      case Action::erase:
      case Action::eraseToEnd: {
        const PenNeed need{std::nullopt, target(row, column).background, std::nullopt};
        result.cost = changeTo(from.pen, need, result.pen, bytes);
        if (action == Action::eraseToEnd) {
          result.cost += 3;
          if (bytes != nullptr) *bytes += "\x1b[K";
        } else {
          // CSI n X: the count's digits, none for 1.
          result.cost += count == 1 ? 3 : (count < 10 ? 4 : 5);
          if (bytes != nullptr) *bytes += controlSequence(count, 'X');
        }
        break;
      }
      case Action::mendOutside: {
        const PenNeed need{std::nullopt, settings_.border, std::nullopt};
        result.cost = moveTo(from.cursor, {row, screenColumns + 1}, bytes) +
                      changeTo(from.pen, need, result.pen, bytes);
        if (mayErase(settings_.border)) {
          result.cursor = {row, screenColumns + 1};
          result.cost += 3;
          if (bytes != nullptr) *bytes += "\x1b[K";
        } else {
          // Blanks up to the last column, where the cursor then waits for
          // a wrap.
          const int blanks = settings_.terminalColumns - screenColumns;
          result.cursor = {row, 0};
          result.cost += blanks;
          if (bytes != nullptr) *bytes += std::string(static_cast<std::size_t>(blanks), ' ');
        }
        break;
      }
    }
    return result;
  }

  // Adds the node reached from `from` by the action to the bucket of
  // states whose cells are done up to `frontier`, unless the bucket already
  // reaches the same cursor and pen as cheaply, or holds as many states as
  // are worth following, all cheaper. States with the cursor at the
  // frontier and states that still have to move there compete only among
  // themselves. Nodes are never overwritten: states already followed link
  // back to them.
  void offer(std::vector<int>& bucket, CursorPosition frontier, int from, Action action, int row,
             int column, int count = 0) {
    const Node& origin = nodes_[static_cast<std::size_t>(from)];
    const Step result = step(origin, action, row, column, count);
    const Node node{
        origin.cost + result.cost, result.cursor, result.pen, from, action, row, column, count};
    const int added = static_cast<int>(nodes_.size());
    const bool atFrontier = node.cursor == frontier;
    std::size_t rivals = 0;
    int* worst = nullptr;
    for (int& index : bucket) {
      const Node& other = nodes_[static_cast<std::size_t>(index)];
      if (other.cursor == node.cursor && other.pen == node.pen) {
        if (node.cost >= other.cost) return;
        nodes_.push_back(node);
        index = added;
        return;
      }
      if ((other.cursor == frontier) != atFrontier) continue;
      ++rivals;
      if (worst == nullptr || other.cost > nodes_[static_cast<std::size_t>(*worst)].cost) {
        worst = &index;
      }
    }
    if (rivals < statesFollowed) {
      nodes_.push_back(node);
      bucket.push_back(added);
      return;
    }
    if (node.cost >= nodes_[static_cast<std::size_t>(*worst)].cost) return;
    nodes_.push_back(node);
    *worst = added;
  }

  void planRow(int row, std::vector<int>& entries) {
    // firstChange[c]: the first changed column at or after c, 0 for none.
    std::array<int, screenColumns + 2> firstChange{};
    for (int column = screenColumns; column >= 1; --column) {
      firstChange[static_cast<std::size_t>(column)] =
          target(row, column) == cellAt(shown_, row, column)
              ? firstChange[static_cast<std::size_t>(column + 1)]
              : column;
    }
    // blankRunEnd[c]: the last column of the run of blanks alike from c.
    std::array<int, screenColumns + 2> blankRunEnd{};
    for (int column = screenColumns; column >= 1; --column) {
      const bool continues =
          column < screenColumns && target(row, column + 1) == target(row, column);
      blankRunEnd[static_cast<std::size_t>(column)] =
          continues ? blankRunEnd[static_cast<std::size_t>(column + 1)] : column;
    }
    const bool outsideRight =
        !wide() || start_.outsideBackground[static_cast<std::size_t>(row - 1)] == settings_.border;
    if (firstChange[1] == 0 && outsideRight) return;

    std::vector<int> finals;
    const CursorPosition anywhere{-1, -1};
    auto finish = [&](int index) {
      if (outsideRight) {
        offer(finals, anywhere, index, Action::carry, row, 0);
      } else {
        offer(finals, anywhere, index, Action::mendOutside, row, 0);
      }
    };

    for (std::vector<int>& bucket : buckets_) bucket.clear();
    auto& buckets = buckets_;
    // Offers to the bucket of states done up to `frontier`.
    auto reach = [&](int frontier, int from, Action action, int column, int count = 0) {
      offer(buckets[static_cast<std::size_t>(frontier)], {row, frontier}, from, action, row, column,
            count);
    };
    for (int entry : entries) reach(1, entry, Action::carry, 0);

    for (int column = 1; column <= screenColumns + 1; ++column) {
      std::vector<int>& bucket = buckets[static_cast<std::size_t>(column)];
      const int next = firstChange[static_cast<std::size_t>(column)];
      const CursorPosition here{row, column};
      // First the states whose cursor stands elsewhere: they move here or
      // to a later cell before the next change.
      // (Moves into this bucket add states at the cursor, which wait for
      // the second pass.)
      for (std::size_t i = 0; i < bucket.size(); ++i) {
        const int index = bucket[i];
        if (nodes_[static_cast<std::size_t>(index)].cursor == here) continue;
        if (next == 0) {
          finish(index);
          continue;
        }
        for (int to = std::max(column, next - longestMove + 1); to <= next; ++to) {
          reach(to, index, Action::move, to);
        }
      }
      // Then the states at the cursor; they only reach later buckets.
      for (int index : bucket) {
        if (nodes_[static_cast<std::size_t>(index)].cursor != here) continue;
        if (next == 0) {
          finish(index);
          continue;
        }
        reach(column + 1, index, Action::write, column);
        for (int to = std::max(column + 1, next - longestMove + 1); next != column && to <= next;
             ++to) {
          reach(to, index, Action::move, to);
        }
        const ShownCell& cell = target(row, column);
        if (!cell.isBlank() || !mayErase(cell.background)) continue;
        const int last = blankRunEnd[static_cast<std::size_t>(column)];
        reach(last + 1, index, Action::erase, column, last - column + 1);
        if (last == screenColumns && (!wide() || cell.background == settings_.border)) {
          offer(finals, anywhere, index, Action::eraseToEnd, row, column);
        }
      }
    }
    entries = finals;
  }

  Plan reconstruct(int last, std::optional<CursorPosition> finalCursor) {
    std::vector<int> path;
    for (int index = last; index > 0; index = nodes_[static_cast<std::size_t>(index)].previous) {
      path.push_back(index);
    }
    Plan plan{{}, start_.cursor, start_.pen};
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      const Node& node = nodes_[static_cast<std::size_t>(*it)];
      step(nodes_[static_cast<std::size_t>(node.previous)], node.action, node.row, node.column,
           node.count, &plan.bytes);
    }
    const Node& end = nodes_[static_cast<std::size_t>(last)];
    plan.cursor = end.cursor;
    plan.pen = end.pen;
    if (finalCursor) {
      plan.bytes += cursorMove(plan.cursor, *finalCursor);
      plan.cursor = *finalCursor;
    }
    return plan;
  }

  const PlanSettings& settings_;
  PenCosts& costs_;
  const ShownCells& shown_;
  const ShownCells& target_;
  const PlanStart& start_;
  std::vector<Node> nodes_;
  // The states done up to each column of the row being planned.
  std::array<std::vector<int>, screenColumns + 2> buckets_;
};

}  // namespace

ShownCell ShownCell::of(console::Cell cell) {
  // Code 0 shows as a blank, like the blank itself.
  const std::uint8_t code = cell.character == 0 ? ' ' : cell.character;
  const auto background = static_cast<std::uint8_t>((cell.attribute >> 4) & 7);
  if (code == ' ') return blank(background);
  return {code, static_cast<std::uint8_t>(cell.attribute & 15), background,
          (cell.attribute & 0x80) != 0};
}

int PenCosts::penChange(const Pen& from, const PenNeed& need, Pen& after) {
  auto colourKey = [](std::optional<std::uint8_t> colour) -> std::uint32_t {
    return colour.value_or(unknownColour);
  };
  auto blinkKey = [](std::optional<bool> blink) -> std::uint32_t {
    return blink ? (*blink ? 1u : 2u) : 0u;
  };
  const std::uint32_t key = (((colourKey(from.foreground) * 17u + colourKey(from.background)) * 3u +
                              blinkKey(from.blink)) *
                                 17u +
                             colourKey(need.foreground)) *
                                51u +
                            need.background * 3u + blinkKey(need.blink);
  auto [known, added] = penChanges_.try_emplace(key);
  if (added) {
    const PenChange change = changePen(mode_, from, need);
    known->second = {static_cast<int>(change.bytes.size()), change.pen};
  }
  after = known->second.pen;
  return known->second.cost;
}

Plan planFrame(const PlanSettings& settings, PenCosts& costs, const ShownCells& shown,
               const ShownCells& target, const PlanStart& start,
               std::optional<CursorPosition> finalCursor) {
  return Planner(settings, costs, shown, target, start).run(finalCursor);
}

}  // namespace platform
