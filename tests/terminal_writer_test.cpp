// The terminal writer's frames fed to libvterm give back the model: every
// cell's glyph and colours in each colour mode, the scroll replay, larger
// and smaller terminals, resizes, the cursor mark, and the bytes that end
// the run.

#include "terminal/terminal_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "app/main_menu.h"
#include "fakes.h"
#include "terminal/code_page_437.h"
#include "virtual_terminal.h"

namespace {

using console::Screen;
using terminal::ColourMode;
using terminal::TerminalSize;
using terminal::TerminalWriter;
using testing_terminal::VirtualTerminal;

struct ColourTerminal {
  const char* name;
  ColourMode mode;
  bool backgroundErase = true;
};

constexpr ColourTerminal colourTerminals[] = {
    {"16 colours", ColourMode::ansi16},
    {"256 colours", ColourMode::palette256},
    {"24-bit colour", ColourMode::trueColour},
    // GNU screen's defaults: erased cells take the default background.
    {"16 colours", ColourMode::ansi16, false},
    {"256 colours", ColourMode::palette256, false},
    // The terminal's own colours (--no-color, NO_COLOR, or none declared).
    {"no colour", ColourMode::none},
};

// 24 rows show rows 1 to 24, or 2 to 25 while row 25 holds something.
constexpr TerminalSize sizes[] = {{25, 80}, {30, 100}, {26, 81}, {24, 80}, {24, 90}};

std::string describe(const ColourTerminal& terminal, TerminalSize size) {
  std::ostringstream text;
  text << terminal.name << (terminal.backgroundErase ? "" : " without bce") << " on "
       << size.columns << "x" << size.rows;
  return text.str();
}

// Whether the terminal's colour is the PC colour as the mode should give it:
// the VGA colour through the 16 ANSI colours or 24-bit, the nearest palette
// entry (never one of the themable first 16) with 256 colours; without
// colours, the terminal's default whatever the PC colour.
bool colourShows(const VirtualTerminal& terminal, VTermColor colour, int pcColour,
                 ColourMode mode) {
  const bool isDefault = VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour);
  if (mode == ColourMode::none || isDefault) return mode == ColourMode::none && isDefault;
  const fixtures::Rgb expected = fixtures::vgaColours()[static_cast<std::size_t>(pcColour)];
  const fixtures::Rgb shown = terminal.rgbOf(colour);
  switch (mode) {
    case ColourMode::ansi16:
      return VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16 && shown == expected;
    case ColourMode::palette256: {
      auto near = [](int a, int b) { return a - b <= 10 && b - a <= 10; };
      return VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx >= 16 &&
             near(shown.red, expected.red) && near(shown.green, expected.green) &&
             near(shown.blue, expected.blue);
    }
    case ColourMode::trueColour: return VTERM_COLOR_IS_RGB(&colour) && shown == expected;
    case ColourMode::none: break;
  }
  return false;
}

// The model row a terminal of fewer than 25 rows shows on its row 1, for a
// view whose first row of the text window was `top` (1 just after a
// resize), which it leaves where the view now starts: the view holds the
// cursor's row (the mark's, else the output's), moving from `top` only as
// far as that takes, or laid out as after a resize where the output stands
// above `cursorRow`, the cursor's row of the frame before (kept here too);
// while row 25 holds anything but blanks or the cursor mark stands there, it
// shows the last rows, unless the mark would leave it.
int followView(const Screen& screen, int terminalRows, int& top, int& lastCursorRow) {
  if (terminalRows >= console::screenRows) return 1;
  const console::CursorMark& mark = screen.cursorMark();
  const int cursorRow =
      std::min(mark.visible ? mark.row : screen.outputRow(), console::windowBottom);
  if (!mark.visible && cursorRow < lastCursorRow) top = 1;
  lastCursorRow = cursorRow;
  top = std::min(std::clamp(top, std::max(1, cursorRow - terminalRows + 1), cursorRow),
                 console::windowBottom - terminalRows + 1);
  bool holds = mark.visible && mark.row == console::screenRows;
  for (int column = 1; column <= console::screenColumns; ++column) {
    const std::uint8_t code = screen.cell(console::screenRows, column).character;
    holds = holds || (code != ' ' && code != 0);
  }
  if (holds && (!mark.visible || console::screenRows - mark.row < terminalRows)) {
    return console::screenRows - terminalRows + 1;
  }
  return top;
}

// The same just after a resize: the view's rows of the text window end at
// the cursor's row, or start at row 1.
int firstShownRow(const Screen& screen, int terminalRows) {
  int top = 1;
  int lastCursorRow = 1;
  return followView(screen, terminalRows, top, lastCursorRow);
}

// Every difference between what the terminal shows and the model from row
// `firstRow` on (with the cells outside the 80 x 25 blank in the terminal's
// default colours, whatever the border), at most a few.
std::string differences(const VirtualTerminal& terminal, const Screen& screen, ColourMode mode,
                        int firstRow) {
  std::ostringstream found;
  int count = 0;
  auto report = [&](int row, int column, const std::string& what) {
    if (++count <= 5) found << " (" << row << "," << column << "): " << what << ";";
  };
  for (int row = 1; row <= terminal.rows(); ++row) {
    const int modelRow = row + firstRow - 1;
    for (int column = 1; column <= terminal.columns(); ++column) {
      const VirtualTerminal::Cell shown = terminal.cell(row, column);
      const bool inside = modelRow <= console::screenRows && column <= console::screenColumns;
      if (!inside) {
        if (shown.character != U' ') report(row, column, "outside is not blank");
        if (!VTERM_COLOR_IS_DEFAULT_BG(&shown.background)) {
          report(row, column, "outside is not in the default background");
        }
        continue;
      }
      if (shown.otherRendition) report(row, column, "bold, underline or the like");
      const console::Cell cell = screen.cell(modelRow, column);
      const char32_t glyph = terminal::unicodeOf(cell.character);
      if (shown.character != glyph) {
        report(row, column,
               "character " + std::to_string(shown.character) + " for code " +
                   std::to_string(cell.character));
      }
      if (!colourShows(terminal, shown.background, (cell.attribute >> 4) & 7, mode)) {
        report(row, column, "background");
      }
      if (glyph == U' ') continue;
      if (!colourShows(terminal, shown.foreground, cell.attribute & 15, mode)) {
        report(row, column, "foreground");
      }
      if (shown.blink != ((cell.attribute & 0x80) != 0)) report(row, column, "blink");
    }
  }
  const console::CursorMark& mark = screen.cursorMark();
  if (terminal.cursorVisible() != mark.visible) found << " cursor visibility;";
  if (mark.visible) {
    const VirtualTerminal::Cursor cursor = terminal.cursor();
    if (cursor.row != mark.row - firstRow + 1 || cursor.column != mark.column) {
      found << " cursor position;";
    }
  }
  if (count > 5) found << " and " << count - 5 << " more";
  return found.str();
}

// Bytes with their controls spelled out, for failure messages.
std::string printable(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x1b) {
      text += "\\e";
    } else if (byte < 0x20) {
      text += "^" + std::string(1, static_cast<char>(byte + 64));
    } else {
      text += c;
    }
  }
  return text;
}

// Follows the bytes as a terminal would for one question: whether the pen's
// background is other than the default when an erase (ED, EL, ECH) or a
// scroll inside scroll margins is sent, which on a terminal without bce
// would leave default-coloured cells where libvterm shows the pen's. Says
// what it finds.
class EraseWatch {
 public:
  std::string watch(std::string_view bytes) {
    std::string found;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n' && margins_ && colouredPen_) found += " LF scrolling on colour;";
      if (bytes[i] != '\x1b' || i + 1 >= bytes.size() || bytes[i + 1] != '[') continue;
      std::size_t end = i + 2;
      while (end < bytes.size() && (bytes[end] < '@' || bytes[end] > '~')) ++end;
      if (end >= bytes.size()) break;
      const std::string parameters(bytes.substr(i + 2, end - i - 2));
      const char final = bytes[end];
      if (final == 'm') follow(parameters);
      if (final == 'r') margins_ = !parameters.empty();
      if ((final == 'J' || final == 'K' || final == 'X') && colouredPen_) {
        found += " CSI " + parameters + final + " on colour;";
      }
      i = end;
    }
    return found;
  }

 private:
  void follow(const std::string& parameters) {
    std::vector<int> values;
    std::istringstream list(parameters);
    for (std::string value; std::getline(list, value, ';');) {
      values.push_back(value.empty() ? 0 : std::stoi(value));
    }
    if (values.empty()) values.push_back(0);
    for (std::size_t k = 0; k < values.size(); ++k) {
      const int value = values[k];
      if (value == 0 || value == 49) colouredPen_ = false;
      if ((value >= 40 && value <= 47) || (value >= 100 && value <= 107)) colouredPen_ = true;
      if (value == 48) {
        colouredPen_ = true;
        k += k + 1 < values.size() && values[k + 1] == 5 ? 2 : 4;
      } else if (value == 38) {
        k += k + 1 < values.size() && values[k + 1] == 5 ? 2 : 4;
      }
    }
  }

  // Unknown at first: as good as coloured.
  bool colouredPen_ = true;
  bool margins_ = false;
};

// A writer drawing onto a virtual terminal.
struct Rig {
  Rig(const ColourTerminal& kind, TerminalSize size)
      : writer({kind.mode, kind.backgroundErase, true}),
        terminal(size.rows, size.columns),
        mode(kind.mode),
        backgroundErase(kind.backgroundErase) {
    writer.resize(size);
  }
  // Draws a frame; without bce, also fails the test where an erase would
  // show the default background on a real terminal.
  std::string present(const Screen& screen) {
    std::string frame = writer.frame(screen);
    terminal.feed(frame);
    if (!backgroundErase) {
      EXPECT_EQ(erases.watch(frame), "") << "erase-free drawing; bytes " << printable(frame);
    }
    return frame;
  }
  void resize(TerminalSize size) {
    terminal.resize(size.rows, size.columns);
    writer.resize(size);
  }
  // Against the view as it stands just after a resize, or from `firstRow`.
  std::string differences(const Screen& screen) const {
    return differences(screen, firstShownRow(screen, terminal.rows()));
  }
  std::string differences(const Screen& screen, int firstRow) const {
    return ::differences(terminal, screen, mode, firstRow);
  }

  TerminalWriter writer;
  VirtualTerminal terminal;
  ColourMode mode;
  bool backgroundErase;
  EraseWatch erases;
};

// The main menu as the program draws it, up to its wait for a key.
Screen menuScreen() {
  fakes::Rig rig;
  app::MainMenu menu(rig.console, rig.keyboard, rig.tones, {}, "1-800-555-0142");
  EXPECT_THROW(menu.run(), std::logic_error) << "the menu waits for a key";
  return rig.display.shown;
}

// Every code in many attributes, blinking ones among them, and a bright
// border that no cell can have.
Screen everyCodeScreen() {
  Screen screen;
  for (int row = 1; row <= console::screenRows; ++row) {
    for (int column = 1; column <= console::screenColumns; ++column) {
      const int index = (row - 1) * console::screenColumns + column - 1;
      screen.setCell(row, column,
                     console::Cell{static_cast<std::uint8_t>(index % 256),
                                   static_cast<std::uint8_t>((index * 37 + row) % 256)});
    }
  }
  screen.setBorder(12);
  return screen;
}

// Rows of blanks in different backgrounds, with a little text between.
Screen stripedScreen() {
  Screen screen;
  for (int row = 1; row <= console::screenRows; ++row) {
    screen.fillRow(row, console::Cell{' ', static_cast<std::uint8_t>((row % 8) << 4 | 0x0F)});
    if (row % 3 == 0) screen.setCell(row, 40, console::Cell{'#', 0x1E});
  }
  screen.setBorder(1);
  return screen;
}

TEST(TerminalWriterTest, ColourModeFollowsColoursAndColorterm) {
  const struct Case {
    int colours;
    const char* colorTerm;
    ColourMode mode;
    // clang-format off
  } cases[] = {
      {8, "", ColourMode::ansi16},          {16, "", ColourMode::ansi16},
      {256, "", ColourMode::palette256},    {8, "truecolor", ColourMode::trueColour},
      {256, "24bit", ColourMode::trueColour}, {256, "yes", ColourMode::palette256},
      {0, "", ColourMode::none},            {0, "truecolor", ColourMode::none},
      {2, "", ColourMode::none},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(terminal::colourModeFor(c.colours, c.colorTerm), c.mode)
        << c.colours << " colours, COLORTERM=" << c.colorTerm;
  }
}

TEST(TerminalWriterTest, DrawsEveryCellInEveryColourModeAndSize) {
  const struct Case {
    const char* name;
    Screen (*make)();
  } screens[] = {{"menu", menuScreen}, {"every code", everyCodeScreen}, {"stripes", stripedScreen}};
  for (const ColourTerminal& kind : colourTerminals) {
    for (TerminalSize size : sizes) {
      for (const Case& c : screens) {
        Rig rig(kind, size);
        const Screen screen = c.make();
        rig.present(screen);
        EXPECT_EQ(rig.differences(screen), "") << c.name << ", " << describe(kind, size);
        EXPECT_EQ(rig.writer.frame(screen), "")
            << "nothing changed, yet bytes: " << c.name << ", " << describe(kind, size);
      }
    }
  }
}

struct Random {
  explicit Random(unsigned seed) : engine(seed) {}
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine); }
  std::mt19937 engine;
};

// One change of any kind: a scroll, a row filled, the cursor mark, the
// border, or a run of cells.
void changeAtRandom(Screen& screen, Random& random) {
  auto pick = [&random](int low, int high) { return random.pick(low, high); };
  // Mostly text in the screen's own colours, as the program writes.
  const auto attribute = static_cast<std::uint8_t>(pick(0, 9) < 7 ? 0x40 : pick(0, 255));
  switch (pick(0, 9)) {
    case 0: screen.scrollWindowUp(attribute); break;
    case 1: screen.fillRow(pick(1, 25), console::Cell{' ', attribute}); break;
    case 2:
      screen.setCursorMark({pick(0, 1) == 1, pick(1, 25), pick(1, 80),
                            pick(0, 1) == 1 ? console::CursorShape::lowerHalf
                                            : console::CursorShape::thinUnderline});
      break;
    case 3:
      if (pick(0, 5) == 0) screen.setBorder(static_cast<std::uint8_t>(pick(0, 15)));
      break;
    default: {
      const int row = pick(1, 25);
      const int first = pick(1, 80);
      const int length = pick(1, 20);
      for (int column = first; column <= std::min(80, first + length); ++column) {
        screen.setCell(
            row, column,
            console::Cell{static_cast<std::uint8_t>(pick(0, 3) == 0 ? ' ' : pick(0, 255)),
                          attribute});
      }
    }
  }
}

// Random changes of every kind, frame after frame, against the model: the
// writer looks only at the rows the model damaged since the last frame.
TEST(TerminalWriterTest, FollowsRandomChangesExactly) {
  for (const ColourTerminal& kind : colourTerminals) {
    for (TerminalSize size : sizes) {
      for (unsigned seed : {1u, 2u}) {
        Random random(seed);
        Rig rig(kind, size);
        Screen screen = menuScreen();
        for (int frame = 0; frame < 40; ++frame) {
          const int changes = random.pick(1, 12);
          for (int change = 0; change < changes; ++change) changeAtRandom(screen, random);
          const std::string bytes = rig.present(screen);
          ASSERT_EQ(rig.differences(screen), "")
              << "frame " << frame << ", seed " << seed << ", " << describe(kind, size)
              << ", bytes " << printable(bytes);
          ASSERT_EQ(rig.writer.frame(screen), "") << "frame " << frame << ", seed " << seed;
          // As the console does once the display has shown the model.
          screen.clearDamage();
        }
      }
    }
  }
}

// A line printed as the program prints it, black on red where the output
// stands: its text, then the line end, which on row 24 scrolls the window.
void printLine(Screen& screen, std::string_view text) {
  const int row = screen.outputRow();
  for (std::size_t i = 0; i < text.size(); ++i) {
    screen.setCell(row, static_cast<int>(i) + 1,
                   console::Cell{static_cast<std::uint8_t>(text[i]), 0x40});
  }
  if (row == console::windowBottom) {
    screen.scrollWindowUp(0x40);
  } else {
    screen.setOutputPosition(row + 1, 1);
  }
}

std::string stepText(int number) {
  return "let's multiply that by " + std::to_string(number) + ": 35 x " + std::to_string(number) +
         " = " + std::to_string(35 * number) + " ";
}

// On fewer rows the view follows the output and the cursor mark down and up
// the window, while the window scrolls under it and the rows change at
// random, and the terminal's size changes between the heights.
TEST(TerminalWriterTest, FollowsRandomChangesExactlyAsTheViewMoves) {
  const int heights[] = {23, 16, 12};
  for (const ColourTerminal& kind : colourTerminals) {
    for (const int rows : heights) {
      for (unsigned seed : {1u, 2u, 3u}) {
        Random random(seed);
        Rig rig(kind, {rows, 80});
        Screen screen = menuScreen();
        screen.setOutputPosition(17, 1);
        int top = 1;
        int lastCursorRow = 1;
        for (int frame = 0; frame < 60; ++frame) {
          if (frame == 30) {
            const int resized = heights[static_cast<std::size_t>(random.pick(0, 2))];
            rig.resize({resized, 80});
            top = 1;
          }
          // Mostly lines printed, now and then several to a frame; the
          // output jumps now and then; the rest changes at random.
          const int changes = random.pick(1, 4);
          for (int change = 0; change < changes; ++change) {
            switch (random.pick(0, 5)) {
              case 0: changeAtRandom(screen, random); break;
              case 1: screen.setOutputPosition(random.pick(1, console::windowBottom), 1); break;
              case 2:
                screen.setCursorMark({false, 1, 1, console::CursorShape::thinUnderline});
                break;
              default: printLine(screen, stepText(frame));
            }
          }
          const std::string bytes = rig.present(screen);
          const int firstRow = followView(screen, rig.terminal.rows(), top, lastCursorRow);
          ASSERT_EQ(rig.differences(screen, firstRow), "")
              << "frame " << frame << ", seed " << seed << ", view from row " << firstRow << ", "
              << describe(kind, {rig.terminal.rows(), 80}) << ", bytes " << printable(bytes);
          ASSERT_EQ(rig.writer.frame(screen), "") << "frame " << frame << ", seed " << seed;
          screen.clearDamage();
        }
      }
    }
  }
}

// On fewer rows a screen drawn anew from the top after the view has gone
// down the window (the menu after a trick, the quit screen) shows as many of
// its rows above the cursor as fit: the menu's title and both lines of the
// quit notice, which the rows the view held before would leave out.
TEST(TerminalWriterTest, AScreenDrawnAnewFromTheTopShowsTheRowsAboveItsCursor) {
  struct Case {
    const char* what;
    int outputRow;  // where the output stands when the frame is drawn
  };
  const Case cases[] = {
      {"the menu, its cursor on row 17", 17},
      {"the quit screen, its cursor on row 3", 3},
  };
  for (const int rows : {12, 16, 23}) {
    for (const Case& c : cases) {
      Rig rig(colourTerminals[0], {rows, 80});
      Screen screen = menuScreen();
      screen.setOutputPosition(17, 1);
      rig.present(screen);
      screen.clearDamage();
      // A trick's lines down to the window's bottom and beyond.
      for (int step = 0; step < 12; ++step) {
        printLine(screen, stepText(step));
        rig.present(screen);
        screen.clearDamage();
      }
      // Cleared and drawn again from the top, as the menu and the quit
      // screen do, the output ending on the case's row.
      for (int row = 1; row <= console::screenRows; ++row) {
        screen.fillRow(row, console::Cell{' ', 0x40});
      }
      screen.setCell(1, 1, console::Cell{'D', 0x40});
      screen.setCell(2, 1, console::Cell{'C', 0x40});
      screen.setOutputPosition(c.outputRow, 1);
      const std::string bytes = rig.present(screen);
      const int expectedTop = std::max(1, c.outputRow - rows + 1);
      EXPECT_EQ(rig.differences(screen, expectedTop), "")
          << c.what << " on " << rows << " rows, bytes " << printable(bytes);
    }
  }
}

// On fewer rows the view moving down, alone or with the window scrolling
// under it, is replayed as a scroll of the terminal: the rows that stay in
// view are not drawn again, so a worked step costs about what it does on 25
// rows, where every row of the window is in view.
TEST(TerminalWriterTest, AViewMovingDownIsReplayedAsATerminalScroll) {
  const struct Case {
    const char* what;
    int outputRow;  // before the frame, at the view's last row
    int lines;      // printed in the frame
    std::size_t mostBytes;
    // Without bce each freed row is written blank by blank.
    std::size_t mostBytesWithoutBce;
  } cases[] = {
      {"a step moving the view one row", 23, 1, 100, 200},
      {"a step at the window's bottom", 24, 1, 100, 200},
      {"three steps moving the view, scrolling twice", 23, 3, 200, 450},
      {"three steps moving the view as far as it goes", 21, 3, 200, 450},
  };
  for (const ColourTerminal& kind : colourTerminals) {
    for (const int rows : {23, 16, 12}) {
      for (const Case& c : cases) {
        Rig rig(kind, {rows, 80});
        // Every row of the window holds a step of its own: drawing the
        // rows again would cost hundreds of bytes.
        Screen screen;
        for (int row = 1; row <= console::screenRows; ++row) {
          screen.fillRow(row, console::Cell{' ', 0x40});
        }
        screen.setOutputPosition(1, 1);
        for (int row = 1; row <= console::windowBottom; ++row) printLine(screen, stepText(row));
        screen.setOutputPosition(c.outputRow, 1);
        screen.fillRow(c.outputRow, console::Cell{' ', 0x40});
        rig.present(screen);
        for (int line = 0; line < c.lines; ++line) printLine(screen, stepText(100 + line));
        const std::string frame = rig.present(screen);
        const std::string context =
            std::string(c.what) + ", " + describe(kind, {rows, 80}) + ", bytes " + printable(frame);
        // The output stands at the view's last row.
        EXPECT_EQ(rig.differences(screen), "") << context;
        EXPECT_LE(frame.size(), kind.backgroundErase ? c.mostBytes : c.mostBytesWithoutBce)
            << context;
      }
    }
  }
}

// A screen whose window rows all differ, so a scroll shows everywhere.
Screen numberedRows() {
  Screen screen;
  for (int row = 1; row <= console::screenRows; ++row) {
    screen.fillRow(row, console::Cell{' ', 0x40});
    const std::string text = "line " + std::to_string(row);
    for (std::size_t i = 0; i < text.size(); ++i) {
      screen.setCell(row, static_cast<int>(i) + 1 + row,
                     console::Cell{static_cast<std::uint8_t>(text[i]), 0x40});
    }
  }
  screen.setBorder(4);
  return screen;
}

// Whether a frame scrolls the terminal: LFs inside the window's margins, or,
// on a 25-row terminal, LFs on row 25 that scroll the whole screen (never
// together with a clear).
bool replaysScroll(std::string_view frame, int scrolls, TerminalSize size) {
  if (frame.find("\x1b[1;24r") != std::string::npos) return true;
  return size.rows == console::screenRows && frame.find("\x1b[2J") == std::string::npos &&
         frame.find(std::string(static_cast<std::size_t>(scrolls), '\n')) != std::string::npos;
}

TEST(TerminalWriterTest, ReplaysWindowScrollsAsTerminalScrolls) {
  // Scrolling most of the window away may draw cheaper as a clear; without
  // bce, where the freed rows have to be written blank by blank, sooner.
  enum class Replay { yes, no, either };
  const struct Case {
    int scrolls;
    std::uint8_t blankAttribute;
    Replay replay;
    Replay withoutBce;
  } cases[] = {
      {1, 0x40, Replay::yes, Replay::yes},        {3, 0x40, Replay::yes, Replay::yes},
      {12, 0x40, Replay::yes, Replay::either},    {1, 0x17, Replay::yes, Replay::yes},
      {23, 0x40, Replay::either, Replay::either}, {24, 0x40, Replay::no, Replay::no},
      {40, 0x17, Replay::no, Replay::no},
  };
  for (const ColourTerminal& kind : colourTerminals) {
    for (TerminalSize size : sizes) {
      for (const Case& c : cases) {
        Rig rig(kind, size);
        Screen screen = numberedRows();
        // On 24 rows the view shows rows 1 to 24 only while row 25 is blank.
        if (size.rows < console::screenRows) {
          screen.fillRow(console::screenRows, console::Cell{' ', 0x40});
        }
        rig.present(screen);
        for (int i = 0; i < c.scrolls; ++i) screen.scrollWindowUp(c.blankAttribute);
        screen.setCell(24, 1, console::Cell{'>', 0x40});
        const std::string frame = rig.present(screen);
        const std::string context = std::to_string(c.scrolls) + " scrolls blanking in " +
                                    std::to_string(c.blankAttribute) + ", " + describe(kind, size);
        EXPECT_EQ(rig.differences(screen), "") << context;
        const bool replayed = replaysScroll(frame, c.scrolls, size);
        const Replay expected = kind.backgroundErase ? c.replay : c.withoutBce;
        if (expected != Replay::either) {
          EXPECT_EQ(replayed, expected == Replay::yes) << context;
        }
      }
    }
  }
}

// With row 25 blank, a 25-row terminal scrolls its whole screen by LFs on
// row 25: no margins to set, nothing left to undo if the program is killed
// in the middle of the frame. A taller terminal keeps to the window's margins.
TEST(TerminalWriterTest, ScrollsTheWholeScreenWhenRow25IsBlankAndTheLast) {
  for (const ColourTerminal& kind : colourTerminals) {
    for (TerminalSize size : sizes) {
      for (int scrolls : {1, 3, 12}) {
        Rig rig(kind, size);
        Screen screen = numberedRows();
        screen.fillRow(console::screenRows, console::Cell{' ', 0x40});
        rig.present(screen);
        for (int i = 0; i < scrolls; ++i) screen.scrollWindowUp(0x40);
        const std::string frame = rig.present(screen);
        const std::string context = std::to_string(scrolls) + " scrolls, " + describe(kind, size);
        EXPECT_EQ(rig.differences(screen), "") << context;
        // Without bce the freed rows are written blank by blank, so scrolling
        // half the window away may draw cheaper as a clear.
        if (!kind.backgroundErase && scrolls == 12 && !replaysScroll(frame, scrolls, size))
          continue;
        const bool margins = frame.find("\x1b[1;24r") != std::string::npos;
        EXPECT_EQ(margins, size.rows != console::screenRows) << context;
        EXPECT_TRUE(replaysScroll(frame, scrolls, size)) << context << ": replayed as a scroll";
      }
    }
  }
}

// The words the terminal shows, one blank between each.
std::string words(const VirtualTerminal& terminal) {
  std::istringstream text([&terminal] {
    std::string all;
    for (int row = 1; row <= terminal.rows(); ++row) all += terminal.text(row) + " ";
    return all;
  }());
  std::string joined;
  for (std::string word; text >> word;) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

TEST(TerminalWriterTest, SmallTerminalShowsNoticeAndResizeRedrawsExactly) {
  for (const ColourTerminal& kind : colourTerminals) {
    Rig rig(kind, {20, 60});
    Screen screen = menuScreen();
    rig.present(screen);
    const std::string shown = words(rig.terminal);
    EXPECT_NE(shown.find("80 columns"), std::string::npos) << shown;
    EXPECT_NE(shown.find("12 rows"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Ctrl+C ends the program"), std::string::npos) << shown;
    EXPECT_FALSE(rig.terminal.cursorVisible());

    // The state goes on changing while the notice shows, and nothing is drawn.
    screen.setCell(3, 1, console::Cell{'X', 0x1F});
    screen.scrollWindowUp(0x40);
    screen.setCursorMark({true, 24, 1, console::CursorShape::thinUnderline});
    EXPECT_EQ(rig.present(screen), "");

    const TerminalSize steps[] = {{25, 80}, {40, 132}, {23, 80}, {24, 80}, {16, 80}, {12, 80},
                                  {11, 80}, {25, 79},  {26, 90}, {12, 80}, {25, 80}};
    for (TerminalSize size : steps) {
      rig.resize(size);
      rig.present(screen);
      EXPECT_EQ(rig.writer.tooSmall(), size.rows < 12 || size.columns < 80) << describe(kind, size);
      if (!rig.writer.tooSmall()) {
        EXPECT_EQ(rig.differences(screen), "") << describe(kind, size);
      } else {
        EXPECT_FALSE(rig.terminal.cursorVisible()) << describe(kind, size);
      }
    }
  }
}

TEST(TerminalWriterTest, TwentyFourRowsShowTheKeyNumberRowByMovingTheViewDown) {
  const struct Step {
    const char* what;
    bool keyNumbers;
    console::CursorMark mark;
    int firstRow;  // the model row on the terminal's row 1
  } steps[] = {
      {"menu", false, {}, 1},
      {"typing on row 24", false, {true, 24, 30, console::CursorShape::thinUnderline}, 1},
      {"key numbers shown", true, {true, 24, 30, console::CursorShape::thinUnderline}, 2},
      {"typing on row 1", true, {true, 1, 5, console::CursorShape::thinUnderline}, 1},
      {"key numbers still shown", true, {true, 24, 31, console::CursorShape::lowerHalf}, 2},
      {"key numbers hidden", false, {true, 24, 31, console::CursorShape::lowerHalf}, 1},
  };
  for (const ColourTerminal& kind : colourTerminals) {
    Rig rig(kind, {24, 80});
    Screen screen = menuScreen();
    for (const Step& step : steps) {
      screen.fillRow(console::screenRows, console::Cell{' ', 0x40});
      if (step.keyNumbers) {
        for (int key = 1; key <= 10; ++key) {
          const std::string number = std::to_string(key);
          for (std::size_t i = 0; i < number.size(); ++i) {
            screen.setCell(console::screenRows, (key - 1) * 8 + 1 + static_cast<int>(i),
                           console::Cell{static_cast<std::uint8_t>(number[i]), 0x40});
          }
        }
      }
      screen.setCursorMark(step.mark);
      rig.present(screen);
      const std::string context = std::string(step.what) + ", " + describe(kind, {24, 80});
      EXPECT_EQ(rig.differences(screen), "") << context;
      EXPECT_EQ(rig.terminal.text(3).find("HEY, WHIZ-KID") != std::string::npos, step.firstRow == 1)
          << context;
      EXPECT_EQ(rig.terminal.text(24).substr(0, 10),
                step.firstRow == 2 ? "1       2 " : std::string(10, ' '))
          << context;
    }
  }
}

TEST(TerminalWriterTest, ASizeChangeUndoneBeforeItIsSeenStillRedrawsInFull) {
  const struct Case {
    TerminalSize size;
    TerminalSize detour;  // gone through, never told to the writer
  } cases[] = {
      {{25, 80}, {25, 40}}, {{25, 80}, {12, 80}}, {{20, 60}, {20, 30}},  // the notice
  };
  for (const Case& c : cases) {
    Rig rig(colourTerminals[0], c.size);
    const Screen screen = menuScreen();
    rig.present(screen);
    rig.terminal.resize(c.detour.rows, c.detour.columns);
    rig.resize(c.size);
    rig.present(screen);
    const std::string context = describe(colourTerminals[0], c.size) + " by way of " +
                                describe(colourTerminals[0], c.detour);
    if (c.size.columns >= 80 && c.size.rows >= 12) {
      EXPECT_EQ(rig.differences(screen), "") << context;
    } else {
      EXPECT_NE(words(rig.terminal).find("80 columns wide and 12 rows high"), std::string::npos)
          << context << ": " << words(rig.terminal);
    }
  }
}

TEST(TerminalWriterTest, NoticeFitsTinyTerminals) {
  for (TerminalSize size : {TerminalSize{1, 10}, TerminalSize{5, 20}, TerminalSize{11, 200}}) {
    Rig rig(colourTerminals[0], size);
    rig.present(menuScreen());
    EXPECT_NE(words(rig.terminal).find("Please"), std::string::npos)
        << describe(colourTerminals[0], size);
  }
}

TEST(TerminalWriterTest, ShowsCursorMarkWithItsShape) {
  const struct Case {
    console::CursorMark mark;
    int shape;
  } steps[] = {
      {{true, 5, 10, console::CursorShape::thinUnderline}, VTERM_PROP_CURSORSHAPE_UNDERLINE},
      {{true, 5, 11, console::CursorShape::thinUnderline}, VTERM_PROP_CURSORSHAPE_UNDERLINE},
      {{true, 25, 80, console::CursorShape::lowerHalf}, VTERM_PROP_CURSORSHAPE_BLOCK},
      {{false, 25, 80, console::CursorShape::lowerHalf}, 0},
      {{true, 1, 1, console::CursorShape::thinUnderline}, VTERM_PROP_CURSORSHAPE_UNDERLINE},
      {{false, 1, 1, console::CursorShape::thinUnderline}, 0},
  };
  for (TerminalSize size : sizes) {
    Rig rig(colourTerminals[0], size);
    Screen screen = menuScreen();
    rig.present(screen);
    EXPECT_FALSE(rig.terminal.cursorVisible());
    for (const Case& c : steps) {
      screen.setCursorMark(c.mark);
      rig.present(screen);
      const std::string context = "mark at " + std::to_string(c.mark.row) + "," +
                                  std::to_string(c.mark.column) + " on " +
                                  describe(colourTerminals[0], size);
      EXPECT_EQ(rig.differences(screen), "") << context;
      if (c.mark.visible) {
        EXPECT_EQ(rig.terminal.cursorShape(), c.shape) << context;
        EXPECT_TRUE(rig.terminal.cursorBlinks()) << "the PC's cursor blinks; " << context;
      }
    }
  }
}

// Bytes the writer may send: its own escape sequences (CSI or ESC M), CR, LF
// and BS to move, and the glyphs of code page 437 in UTF-8. Returns what
// else it finds.
std::string foreignBytes(std::string_view frame) {
  std::set<char32_t> glyphs;
  for (int code = 0; code < 256; ++code)
    glyphs.insert(terminal::unicodeOf(static_cast<std::uint8_t>(code)));
  std::ostringstream foreign;
  std::size_t i = 0;
  while (i < frame.size()) {
    const auto byte = static_cast<unsigned char>(frame[i]);
    if (byte == 0x1b) {
      if (i + 1 < frame.size() && frame[i + 1] == 'M') {
        i += 2;
        continue;
      }
      std::size_t end = i + 2;
      if (i + 1 >= frame.size() || frame[i + 1] != '[') {
        foreign << "ESC not starting a CSI at " << i << ";";
        return foreign.str();
      }
      while (end < frame.size() && (std::isdigit(static_cast<unsigned char>(frame[end])) ||
                                    frame[end] == ';' || frame[end] == '?' || frame[end] == ' ')) {
        ++end;
      }
      if (end >= frame.size() || frame[end] < '@' || frame[end] > '~') {
        foreign << "unterminated CSI at " << i << ";";
        return foreign.str();
      }
      i = end + 1;
    } else if (byte == '\r' || byte == '\n' || byte == '\b') {
      ++i;
    } else if (byte < 0x20 || byte == 0x7f) {
      foreign << "control " << int{byte} << " at " << i << ";";
      ++i;
    } else if (byte < 0x80) {
      ++i;
    } else {
      const int length = byte >= 0xE0 ? 3 : 2;
      char32_t c = byte & (length == 3 ? 0x0F : 0x1F);
      for (int k = 1; k < length && i + static_cast<std::size_t>(k) < frame.size(); ++k) {
        c = (c << 6) | (static_cast<unsigned char>(frame[i + static_cast<std::size_t>(k)]) & 0x3F);
      }
      if (!glyphs.contains(c))
        foreign << "character " << std::hex << int(c) << std::dec << " at " << i << ";";
      i += static_cast<std::size_t>(length);
    }
  }
  return foreign.str();
}

TEST(TerminalWriterTest, ControlCodesInCellsShowAsGlyphsAndNeverAct) {
  // Cells holding what would be commands if passed through: ESC [ 2 J,
  // BEL, BS, CR, LF, the 8-bit CSI, DEL, an OSC title.
  const std::string hostile =
      "\x1b[2J\a\b\r\n\x9b"
      "31m\x7f\x1b]0;owned\a\x0e\x0f\x18\x1a";
  for (const ColourTerminal& kind : colourTerminals) {
    Rig rig(kind, {25, 80});
    Screen screen = everyCodeScreen();
    for (std::size_t i = 0; i < hostile.size(); ++i) {
      screen.setCell(10, static_cast<int>(i) + 1,
                     console::Cell{static_cast<std::uint8_t>(hostile[i]), 0x07});
    }
    const std::string frame = rig.present(screen);
    EXPECT_EQ(foreignBytes(frame), "") << describe(kind, {25, 80});
    EXPECT_EQ(rig.differences(screen), "") << describe(kind, {25, 80});
    // Only the cursor's visibility was ever set; no title, no bell.
    for (VTermProp property : rig.terminal.properties()) {
      EXPECT_EQ(property, VTERM_PROP_CURSORVISIBLE) << describe(kind, {25, 80});
    }
    EXPECT_EQ(rig.terminal.bells(), 0);
  }
}

TEST(TerminalWriterTest, RestoreLeavesTerminalAsFoundWithCursorBelowOutput) {
  // The cursor goes to column 1 of the row the output goes on next: its own
  // at column 1, else the one below, made by a scroll below the last row.
  const struct Case {
    TerminalSize size;
    int outputRow;
    int outputColumn;
    int cursorRow;
    bool scrolls;
  } cases[] = {{{30, 100}, 3, 1, 3, false},   {{30, 100}, 10, 81, 11, false},
               {{30, 100}, 25, 5, 26, false}, {{30, 100}, 1, 80, 2, false},
               {{25, 80}, 25, 1, 25, false},  {{25, 80}, 25, 2, 25, true},
               {{24, 80}, 24, 81, 24, true}};
  for (const Case& c : cases) {
    Rig rig(colourTerminals[0], c.size);
    Screen screen = numberedRows();
    screen.fillRow(console::screenRows, console::Cell{' ', 0x40});
    screen.setCell(2, 2, console::Cell{'B', 0x9E});  // blinking
    screen.setCursorMark({true, 4, 4, console::CursorShape::lowerHalf});
    rig.present(screen);
    screen.setCursorMark({false, 4, 4, console::CursorShape::lowerHalf});
    screen.scrollWindowUp(0x40);
    screen.setOutputPosition(c.outputRow, c.outputColumn);
    rig.present(screen);
    rig.terminal.feed(rig.writer.restore(screen));

    const std::string context = "output at " + std::to_string(c.outputRow) + "," +
                                std::to_string(c.outputColumn) + " on " +
                                describe(colourTerminals[0], c.size);
    if (c.scrolls) {
      EXPECT_EQ(rig.terminal.text(1).substr(0, 10), "   line 3 ") << context << ": scrolled once";
    } else {
      EXPECT_EQ(rig.differences(screen), " cursor visibility;") << context << ": the cells stay";
    }
    EXPECT_TRUE(rig.terminal.cursorVisible()) << context;
    EXPECT_EQ(rig.terminal.cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK) << context;
    const VirtualTerminal::Cursor cursor = rig.terminal.cursor();
    EXPECT_EQ(cursor.row, c.cursorRow) << context;
    EXPECT_EQ(cursor.column, 1) << context;

    // What the shell writes next comes in the terminal's own colours, and a
    // line end at the bottom scrolls the whole terminal.
    const int last = c.size.rows;
    rig.terminal.feed("\x1b[" + std::to_string(last) + ";1Hz\n");
    const VirtualTerminal::Cell written = rig.terminal.cell(last - 1, 1);
    EXPECT_EQ(written.character, U'z') << context << ": no scroll margins left";
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&written.foreground)) << context;
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&written.background)) << context;
    EXPECT_FALSE(written.blink) << context;
  }
}

TEST(TerminalWriterTest, EndOfRunGivesTheCellsOutsideTheScreenTheDefaultColours) {
  for (const ColourTerminal& kind : colourTerminals) {
    for (TerminalSize size : {TerminalSize{40, 120}, TerminalSize{24, 100}, TerminalSize{30, 80}}) {
      Rig rig(kind, size);
      Screen screen = menuScreen();
      rig.present(screen);
      const std::string bytes = rig.writer.clearOutside();
      // Erases with the default background only, whatever the terminal.
      EXPECT_EQ(EraseWatch().watch("\x1b[0m" + bytes), "") << describe(kind, size);
      rig.terminal.feed(bytes + rig.writer.restore(screen));
      std::string wrong;
      for (int row = 1; row <= size.rows && wrong.empty(); ++row) {
        for (int column = 1; column <= size.columns; ++column) {
          const VirtualTerminal::Cell cell = rig.terminal.cell(row, column);
          const bool inside = row <= console::screenRows && column <= console::screenColumns;
          const console::Cell model = inside ? screen.cell(row, column) : console::Cell{' ', 0};
          const bool right =
              inside ? cell.character == terminal::unicodeOf(model.character) &&
                           colourShows(rig.terminal, cell.background, (model.attribute >> 4) & 7,
                                       kind.mode)
                     : cell.character == U' ' && VTERM_COLOR_IS_DEFAULT_BG(&cell.background);
          if (!right) {
            wrong = "row " + std::to_string(row) + " column " + std::to_string(column);
            break;
          }
        }
      }
      EXPECT_EQ(wrong, "") << describe(kind, size);
    }
  }
}

TEST(TerminalWriterTest, RestoreIsEmptyBeforeAnythingWasDrawn) {
  TerminalWriter writer({ColourMode::ansi16, true, true});
  EXPECT_EQ(writer.restore(Screen{}), "");
  EXPECT_EQ(writer.clearOutside(), "");
}

TEST(TerminalWriterTest, InvalidatedTerminalIsRedrawnWhateverItShowed) {
  for (const ColourTerminal& kind : colourTerminals) {
    Rig rig(kind, {25, 80});
    Screen screen = everyCodeScreen();
    screen.setCursorMark({true, 7, 7, console::CursorShape::thinUnderline});
    rig.present(screen);
    // Another program had the terminal meanwhile.
    rig.terminal.feed("\x1b[0;7;1m\x1b[2J\x1b[5;5Hhello\x1b[?25l\x1b[6 q");
    rig.writer.invalidate();
    rig.present(screen);
    EXPECT_EQ(rig.differences(screen), "") << describe(kind, {25, 80});
    EXPECT_EQ(rig.terminal.cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  }
}

}  // namespace
