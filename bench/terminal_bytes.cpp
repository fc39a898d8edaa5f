// Bytes the terminal writer sends: to draw the main menu, to scroll the
// text window by one row, to echo one typed character and to reject an
// answer at the bottom of the window (three rows scrolled), to draw that
// screen again after a resize and after a stop; on terminals of fewer than
// 24 rows, where a view of the window follows the cursor, a worked step
// that moves the view, one at the bottom of the window and an answer
// rejected on the row above it; and the time it takes to plan the menu, an
// echo and a frame of one changed cell.
//
// The fewest bytes for the rejected answer are those of a program that
// writes it as text: CR and an LF per row from the end of the typed line,
// "Redo from start", CR LF, and the prompt.
//
// The fewest bytes that can draw the menu, from a terminal in an unknown
// state, are estimated from what no drawing can leave out: hiding the
// cursor (CSI ?25l), one SGR from a reset to black on red (the shortest
// form the colour mode has), one erase of the whole screen in red (CSI 2J:
// every cell of the menu and of a larger terminal is red), the menu's
// characters, and for each of its lines the shortest cursor move from the
// end of the line before to its start (CUP, or CR LF with CUF, or CUD with
// CUB: whichever is shortest; writing the blanks between instead costs a
// byte a cell, more than any of them here). The menu is the one the program
// draws, through the console, up to its wait for a key.

#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/main_menu.h"
#include "console/console.h"
#include "fakes.h"
#include "terminal/cursor_moves.h"
#include "terminal/terminal_pen.h"
#include "terminal/terminal_writer.h"
#include "writer_display.h"

namespace {

// The console as the main menu leaves it while it waits for a key, drawn
// by the real writer on a terminal of the given size: the fake key source
// has none, so the menu's first wait ends the drawing.
struct MenuConsole {
  explicit MenuConsole(terminal::TerminalFeatures features = {}, terminal::TerminalSize size = {})
      : display(features) {
    display.writer.resize(size);
    app::MainMenu menu(console, keyboard, tones, {}, "1-800-555-0142");
    try {
      menu.run();
    } catch (const std::logic_error&) {
    }
  }
  // The bytes sent since the last call.
  std::size_t takeBytes() {
    const auto bytes = static_cast<std::size_t>(display.bytesWritten - bytesTaken);
    bytesTaken = display.bytesWritten;
    return bytes;
  }

  bench::WriterDisplay display;
  fakes::Clock clock;
  fakes::Speaker speaker;
  console::ToneChannel tones{clock, speaker};
  console::Console console{display, tones};
  fakes::KeySource keys;
  fakes::ByteSource standardInput;
  console::Keyboard keyboard{keys, standardInput, false, console};
  long bytesTaken = 0;
};

// Each row's text: from its first to its last non-blank cell (the blanks
// inside cost a byte each, less than any move over them).
std::size_t fewestMenuBytes(terminal::ColourMode mode, const console::Screen& menu) {
  // Without colours: the reset alone.
  const bool colours = mode != terminal::ColourMode::none;
  const std::uint8_t black = colours ? std::uint8_t{0} : terminal::unknownColour;
  const std::uint8_t red = colours ? std::uint8_t{4} : terminal::unknownColour;
  const terminal::PenChange blackOnRed =
      terminal::changePen(mode, terminal::Pen{}, {black, red, false});
  std::size_t bytes = std::string_view("\x1b[?25l").size() + blackOnRed.bytes.size() +
                      std::string_view("\x1b[2J").size();
  terminal::CursorPosition cursor;  // unknown
  for (int row = 1; row <= console::screenRows; ++row) {
    int first = 0;
    int last = 0;
    for (int column = 1; column <= console::screenColumns; ++column) {
      if (menu.cell(row, column).character == ' ') continue;
      if (first == 0) first = column;
      last = column;
    }
    if (first == 0) continue;
    bytes += terminal::cursorMove(cursor, {row, first}).size() +
             static_cast<std::size_t>(last - first + 1);
    cursor = {row, last + 1};
  }
  return bytes;
}

template <typename Work>
double microsecondsEach(int times, Work work) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i) work();
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / times;
}

struct Figures {
  std::size_t menuBytes = 0;
  std::size_t scrollBytes = 0;
  std::size_t printAndScrollBytes = 0;
  std::size_t echoBytes = 0;
  std::size_t rejectedAnswerBytes = 0;
  std::size_t resizeBytes = 0;
  std::size_t continueBytes = 0;
};

constexpr std::string_view agePrompt = "what is your AGE in years? = ";
constexpr std::string_view redo = "Redo from start";
constexpr std::string_view workedStep = "let's multiply that by 2: 35 x 2 = 70 ";

std::size_t fewestRejectedAnswerBytes() {
  return std::string("\r\n\n").size() + redo.size() + 2 + agePrompt.size();
}

// A worked step as a trick prints it: a line, then the line end; the
// bytes of its frame.
std::size_t printStep(MenuConsole& menu) {
  menu.console.printText(workedStep);
  menu.console.endLine();
  menu.console.present();
  return menu.takeBytes();
}

// The typed answer rejected: the line end, a blank line, the message and the
// prompt again, waiting for typing; the bytes of its frame.
std::size_t rejectAnswer(MenuConsole& menu) {
  console::Console& console = menu.console;
  console.hideCursorMark();
  console.endLine();
  console.endLine();
  console.printText(redo);
  console.endLine();
  console.printText(agePrompt);
  console.showCursorMark(console::CursorShape::thinUnderline);
  console.present();
  return menu.takeBytes();
}

Figures measure(terminal::TerminalFeatures features, terminal::TerminalSize size) {
  Figures figures;
  MenuConsole menu(features, size);
  console::Console& console = menu.console;
  terminal::TerminalWriter& writer = menu.display.writer;
  figures.menuBytes = menu.takeBytes();

  // The window scrolls by one row: a line end on row 24.
  console.moveCursor(24, 1);
  console.endLine();
  console.present();
  figures.scrollBytes = menu.takeBytes();

  figures.printAndScrollBytes = printStep(menu);

  // The line editor waits with the cursor shown; one typed character.
  console.printText(agePrompt);
  console.showCursorMark(console::CursorShape::thinUnderline);
  console.present();
  menu.takeBytes();
  console.hideCursorMark();
  console.writeGlyph('3');
  console.showCursorMark(console::CursorShape::thinUnderline);
  console.present();
  figures.echoBytes = menu.takeBytes();

  // "3x" rejected at the bottom of the window: three rows scrolled.
  console.hideCursorMark();
  console.writeGlyph('x');
  console.showCursorMark(console::CursorShape::thinUnderline);
  console.present();
  menu.takeBytes();
  figures.rejectedAnswerBytes = rejectAnswer(menu);

  // That screen drawn again: after a resize that ends at the size it
  // started from, and after the program was stopped and continued (others
  // had the terminal meanwhile).
  writer.resize(size);
  figures.resizeBytes = writer.frame(console.screen()).size();
  writer.invalidate();
  writer.resize(size);
  figures.continueBytes = writer.frame(console.screen()).size();
  return figures;
}

struct ViewFigures {
  std::size_t stepMovingViewBytes = 0;
  std::size_t stepAtBottomBytes = 0;
  std::size_t rejectedMovingViewBytes = 0;
};

// Worked steps printed below the menu, as a trick does, each shown, until
// the output stands on `row`.
void printStepsUpTo(MenuConsole& menu, int row) {
  while (menu.console.cursorRow() < row) printStep(menu);
}

ViewFigures measureView(terminal::TerminalFeatures features, int rows) {
  ViewFigures figures;
  {
    // The view ends at row 23; the step printed there takes the output to
    // row 24, and the view one row down with it.
    MenuConsole menu(features, {rows, console::screenColumns});
    printStepsUpTo(menu, 23);
    figures.stepMovingViewBytes = printStep(menu);
    // The next step scrolls the window; the view stays at its bottom.
    figures.stepAtBottomBytes = printStep(menu);
  }
  // "3x" typed at the prompt on row 23 and rejected: the view moves one
  // row and the window scrolls twice, in one frame.
  MenuConsole menu(features, {rows, console::screenColumns});
  console::Console& console = menu.console;
  printStepsUpTo(menu, 23);
  console.printText(agePrompt);
  console.writeGlyph('3');
  console.writeGlyph('x');
  console.showCursorMark(console::CursorShape::thinUnderline);
  console.present();
  menu.takeBytes();
  figures.rejectedMovingViewBytes = rejectAnswer(menu);
  return figures;
}

}  // namespace

int main() {
  using terminal::ColourMode;
  const struct {
    const char* name;
    terminal::TerminalFeatures features;
  } terminals[] = {
      {"16 colours", {ColourMode::ansi16, true, true}},
      {"256 colours", {ColourMode::palette256, true, true}},
      {"24-bit colour", {ColourMode::trueColour, true, true}},
      // GNU screen's defaults: no background-colour erase. The fewest bytes
      // are those with it, the cost of writing the blanks shows.
      {"16 no bce", {ColourMode::ansi16, false, false}},
      {"256 no bce", {ColourMode::palette256, false, false}},
      {"no colour", {ColourMode::none, true, true}},
  };
  for (terminal::TerminalSize size :
       {terminal::TerminalSize{25, 80}, terminal::TerminalSize{24, 80},
        terminal::TerminalSize{50, 200}}) {
    for (const auto& terminal : terminals) {
      const Figures figures = measure(terminal.features, size);
      const std::size_t fewest =
          fewestMenuBytes(terminal.features.colourMode, MenuConsole().console.screen());
      std::printf(
          "%-13s %3dx%-3d menu %zu bytes (fewest %zu, +%.1f%%), scroll one row %zu, "
          "print a line and scroll %zu, echo %zu, rejected answer %zu (fewest %zu, %.2fx), "
          "redraw after a resize %zu, after SIGCONT %zu\n",
          terminal.name, size.columns, size.rows, figures.menuBytes, fewest,
          100.0 * (static_cast<double>(figures.menuBytes) - static_cast<double>(fewest)) /
              static_cast<double>(fewest),
          figures.scrollBytes, figures.printAndScrollBytes, figures.echoBytes,
          figures.rejectedAnswerBytes, fewestRejectedAnswerBytes(),
          static_cast<double>(figures.rejectedAnswerBytes) /
              static_cast<double>(fewestRejectedAnswerBytes()),
          figures.resizeBytes, figures.continueBytes);
    }
  }

  for (int rows : {23, 16, 12}) {
    for (const auto& terminal : terminals) {
      const ViewFigures figures = measureView(terminal.features, rows);
      std::printf(
          "%-13s  80x%-3d worked step moving the view %zu bytes, worked step at the bottom %zu, "
          "rejected answer moving the view %zu\n",
          terminal.name, rows, figures.stepMovingViewBytes, figures.stepAtBottomBytes,
          figures.rejectedMovingViewBytes);
    }
  }

  // Planning time: the menu drawn afresh, one echo (a typed character
  // shown, the cursor after it), and one changed cell alone.
  MenuConsole menu({terminal::ColourMode::trueColour, true, true});
  terminal::TerminalWriter& writer = menu.display.writer;
  const double drawMicroseconds = microsecondsEach(200, [&] {
    writer.invalidate();
    writer.frame(menu.console.screen());
  });
  console::Console& console = menu.console;
  console.moveCursor(20, 1);
  console.showCursorMark(console::CursorShape::thinUnderline);
  console.present();
  const double echoMicroseconds = microsecondsEach(20000, [&] {
    console.hideCursorMark();
    console.writeGlyph('7');
    if (console.cursorColumn() > 80) console.placeCursor(20, 1);
    console.showCursorMark(console::CursorShape::thinUnderline);
    console.present();
  });
  console.hideCursorMark();
  int changes = 0;
  const double oneCellMicroseconds = microsecondsEach(20000, [&] {
    console.placeCursor(12, 40);
    console.writeGlyph(++changes % 2 == 0 ? 'x' : 'y');
    console.present();
  });
  std::printf("planning: menu from scratch %.0f us, echo %.2f us, one changed cell %.2f us\n",
              drawMicroseconds, echoMicroseconds, oneCellMicroseconds);
}
