// Random key streams fed to the line editor on the screen model, one key at
// a time, with its invariants checked after every key: the line holds at
// most 255 characters and the cursor index lies inside it; the screen shows
// the prompt and then exactly the line from its origin, blanks over cells
// the line showed before; the console cursor stands on the cell of the
// cursor index and the cursor mark is hidden. The stream ends with Enter,
// unless a break or the end of redirected input ends it first.
//
// Input: byte 0 chooses redirected input (bit 0), byte 1 the prompt's
// length, byte 2 its row; the rest is the key stream (for redirected input,
// the standard input's bytes as they are).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "console/line_edit_session.h"
#include "console/run_error.h"
#include "fakes.h"

namespace {

using console::KeyEvent;

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// clang-format off
constexpr std::array<std::uint8_t, 17> editingKeys = {
    console::keys::home,     console::keys::end,       console::keys::left,
    console::keys::right,    console::keys::ctrlLeft,  console::keys::ctrlRight,
    console::keys::ctrlEnd,  console::keys::insert,    console::keys::del,
    console::keys::f1,       console::keys::f12,       console::keys::up,
    console::keys::pageDown, 45 /* Alt+X */,           15 /* Shift+Tab */,
    119 /* Ctrl+Home */,     1 /* Alt+Esc, dropped */};
// clang-format on

// The key stream as bursts: the keys of a burst are typed ahead together,
// the next burst comes once the editor waits.
std::deque<std::deque<KeyEvent>> burstsOf(const std::uint8_t* data, std::size_t size) {
  std::deque<std::deque<KeyEvent>> bursts(1);
  std::size_t at = 0;
  auto next = [&] { return at < size ? data[at++] : std::uint8_t{0}; };
  while (at < size) {
    const std::uint8_t selector = next();
    switch (selector % 8) {
      case 0:
      case 1:
      case 2: bursts.back().push_back(KeyEvent::character(next())); break;
      case 3:
        bursts.back().push_back(KeyEvent::extended(editingKeys[next() % editingKeys.size()]));
        break;
      case 4: bursts.back().push_back(KeyEvent::extended(next())); break;
      case 5: bursts.emplace_back(); break;
      case 6:  // a paste of printable characters
        for (int count = next(); count > 0; --count) {
          bursts.back().push_back(KeyEvent::character(static_cast<std::uint8_t>('a' + count % 26)));
        }
        break;
      case 7:
        if (next() < 4) bursts.back().push_back(KeyEvent::breakKey());
        break;
    }
  }
  bursts.push_back({KeyEvent::character(13)});
  // The fake types one burst a wait; a wait must bring a key.
  std::erase_if(bursts, [](const std::deque<KeyEvent>& burst) { return burst.empty(); });
  return bursts;
}

// What the checks remember between keys.
struct Watch {
  std::string prompt;
  std::size_t longestShown = 0;
};

void checkBetweenKeys(const fakes::Rig& rig, const console::LineEditSession& session,
                      Watch& watch) {
  const std::string& line = session.line();
  require(line.size() <= console::LineEditor::maximumLength, "line over 255 characters");
  require(session.cursorIndex() <= line.size(), "cursor index outside the line");
  require(session.pendingCount() <= console::LineEditSession::maximumPending,
          "more than 16 pending");
  require(session.origin().row >= console::windowTop && session.origin().column >= 1 &&
              session.origin().column <= console::screenColumns,
          "origin off the window");

  const console::Screen& screen = rig.console.screen();
  auto characterAt = [&](long offset) {
    // Offsets count cells from the origin, negative ones into the prompt.
    const long linear = (session.origin().row - 1) * long{console::screenColumns} +
                        (session.origin().column - 1) + offset;
    require(linear >= 0 && linear < long{console::windowBottom} * console::screenColumns,
            "a cell of the prompt or the line off the window");
    return screen
        .cell(static_cast<int>(linear / console::screenColumns) + 1,
              static_cast<int>(linear % console::screenColumns) + 1)
        .character;
  };
  const long promptLength = static_cast<long>(watch.prompt.size());
  for (long i = 0; i < promptLength; ++i) {
    require(characterAt(i - promptLength) ==
                static_cast<std::uint8_t>(watch.prompt[static_cast<std::size_t>(i)]),
            "the prompt did not move with the line");
  }
  for (std::size_t i = 0; i < line.size(); ++i) {
    require(characterAt(static_cast<long>(i)) == static_cast<std::uint8_t>(line[i]),
            "the screen does not show the line");
  }
  for (std::size_t i = line.size(); i < watch.longestShown; ++i) {
    require(characterAt(static_cast<long>(i)) == ' ', "no blank where the line shrank");
  }
  watch.longestShown = std::max(watch.longestShown, line.size());

  const console::ScreenPosition cursorCell = session.cellOf(session.cursorIndex());
  require(
      rig.console.cursorRow() == cursorCell.row && rig.console.cursorColumn() == cursorCell.column,
      "the console cursor is not on the cell of the cursor index");
  require(!screen.cursorMark().visible, "cursor mark shown outside the wait");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3 || size > 8192) return -1;
  const bool redirected = (data[0] & 1) != 0;
  const std::size_t promptLength = data[1] % 200;
  const int promptRow = 1 + data[2] % console::windowBottom;
  data += 3;
  size -= 3;

  fakes::Rig rig(redirected ? std::string(data, data + size) : std::string(), redirected);
  if (!redirected) rig.keys.burstsWhenWaiting = burstsOf(data, size);
  rig.console.setColor(0, 4, 4);
  rig.console.clearScreen();
  rig.console.moveCursor(promptRow, 1);
  Watch watch;
  for (std::size_t i = 0; i < promptLength; ++i) {
    watch.prompt.push_back(static_cast<char>('A' + i % 26));
  }
  for (char c : watch.prompt) rig.console.putChar(static_cast<std::uint8_t>(c));

  try {
    console::LineEditSession session(rig.console, rig.keyboard);
    checkBetweenKeys(rig, session, watch);
    while (!session.step(console::SourceLocation::current())) checkBetweenKeys(rig, session, watch);
    require(session.line().size() <= console::LineEditor::maximumLength, "finished line too long");
  } catch (const console::BreakEnd&) {
  } catch (const console::RunError& error) {
    require(redirected && error.id() == console::errors::inputPastEndOfFile,
            "a run-time error other than the end of redirected input");
  }
  return 0;
}
