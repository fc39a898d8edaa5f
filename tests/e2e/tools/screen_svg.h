#pragma once
// The screen of a session as an SVG picture, for the README (see
// render_screens.cpp): each cell's background and character in the colours
// the terminal shows, in a monospace font, and the cursor in its shape.
// Cell (1,1) is the top left corner, cellWidth x cellHeight pixels.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"
#include "virtual_terminal.h"

namespace e2e {
namespace screen_svg {

constexpr int cellWidth = 10;
constexpr int cellHeight = 20;
constexpr int baseline = 15;
constexpr int cursorThickness = 2;
constexpr char font[] = "font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"16\"";

// The screen by rows, each by columns.
using Cells = std::vector<std::vector<CellView>>;

inline const CellView& at(const Cells& cells, int row, int column) {
  return cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

inline std::string hexColour(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb));
  return text;
}

inline std::string rect(int x, int y, int width, int height, std::uint32_t rgb) {
  return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" fill=\"" + hexColour(rgb) + "\"/>\n";
}

// Each character placed at its own cell, so the grid holds in any font.
inline std::string text(int row, int firstColumn, const std::u32string& characters, std::uint32_t rgb) {
  std::string xs;
  std::string escaped;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (i > 0) xs += ' ';
    xs += std::to_string((firstColumn - 1 + static_cast<int>(i)) * cellWidth);
    switch (characters[i]) {
      case U'&': escaped += "&amp;"; break;
      case U'<': escaped += "&lt;"; break;
      case U'>': escaped += "&gt;"; break;
      default: testing_terminal::appendUtf8(escaped, characters[i]); break;
    }
  }
  return "<text x=\"" + xs + "\" y=\"" + std::to_string((row - 1) * cellHeight + baseline) + "\" fill=\"" +
         hexColour(rgb) + "\">" + escaped + "</text>\n";
}

// One rectangle per run of cells with the same background.
inline std::string backgrounds(const Cells& cells) {
  std::string out;
  for (int row = 1; row <= static_cast<int>(cells.size()); ++row) {
    const int columns = static_cast<int>(cells[static_cast<std::size_t>(row - 1)].size());
    for (int start = 1; start <= columns;) {
      const std::uint32_t colour = at(cells, row, start).backgroundRgb;
      int end = start + 1;
      while (end <= columns && at(cells, row, end).backgroundRgb == colour) ++end;
      out += rect((start - 1) * cellWidth, (row - 1) * cellHeight, (end - start) * cellWidth, cellHeight, colour);
      start = end;
    }
  }
  return out;
}

// One text per run of characters in one colour; blanks, whose colour does
// not show, join any run.
inline std::string characters(const Cells& cells) {
  std::string out;
  for (int row = 1; row <= static_cast<int>(cells.size()); ++row) {
    const int columns = static_cast<int>(cells[static_cast<std::size_t>(row - 1)].size());
    for (int start = 1; start <= columns;) {
      if (at(cells, row, start).character == U' ') {
        ++start;
        continue;
      }
      const std::uint32_t colour = at(cells, row, start).foregroundRgb;
      int end = start;  // one past the last character of the run
      for (int column = start; column <= columns; ++column) {
        const CellView& next = at(cells, row, column);
        if (next.character == U' ') continue;
        if (next.foregroundRgb != colour) break;
        end = column + 1;
      }
      std::u32string run;
      for (int column = start; column < end; ++column) run += at(cells, row, column).character;
      out += text(row, start, run, colour);
      start = end;
    }
  }
  return out;
}

// The cursor in its shape, on the screen and shown, else nothing.
inline std::string cursorMark(const Cells& cells, const CursorView& cursor) {
  if (!cursor.visible || cursor.row > static_cast<int>(cells.size()) ||
      cursor.column > static_cast<int>(cells[static_cast<std::size_t>(cursor.row - 1)].size())) {
    return {};
  }
  const CellView& under = at(cells, cursor.row, cursor.column);
  const int x = (cursor.column - 1) * cellWidth;
  const int y = (cursor.row - 1) * cellHeight;
  switch (cursor.shape) {
    case CursorShape::underline:
      return rect(x, y + cellHeight - cursorThickness, cellWidth, cursorThickness, under.foregroundRgb);
    case CursorShape::barLeft:
      return rect(x, y, cursorThickness, cellHeight, under.foregroundRgb);
    case CursorShape::block:
    case CursorShape::unknown:
      break;
  }
  // The cell in reverse, as a terminal shows a block cursor.
  std::string out = rect(x, y, cellWidth, cellHeight, under.foregroundRgb);
  if (under.character != U' ') {
    out += std::string("<g ") + font + ">\n" +
           text(cursor.row, cursor.column, std::u32string(1, under.character), under.backgroundRgb) + "</g>\n";
  }
  return out;
}

}  // namespace screen_svg

inline std::string screenSvg(Session& session) {
  using namespace screen_svg;
  screen_svg::Cells cells(static_cast<std::size_t>(session.rows()));
  for (int row = 1; row <= session.rows(); ++row) {
    for (int column = 1; column <= session.columns(); ++column) {
      cells[static_cast<std::size_t>(row - 1)].push_back(session.cell(row, column));
    }
  }
  const std::string width = std::to_string(session.columns() * cellWidth);
  const std::string height = std::to_string(session.rows() * cellHeight);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
         "\" viewBox=\"0 0 " + width + " " + height + "\">\n<g shape-rendering=\"crispEdges\">\n" +
         backgrounds(cells) + "</g>\n<g " + font + " xml:space=\"preserve\">\n" + characters(cells) + "</g>\n" +
         cursorMark(cells, session.cursor()) + "</svg>\n";
}

}  // namespace e2e
