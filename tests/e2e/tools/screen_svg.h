#pragma once
// The screen of a session as an SVG picture, for the README (see
// render_screens.cpp): each cell's background and character in the colours
// the terminal shows, in a monospace font, and the cursor in its shape.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"
#include "virtual_terminal.h"

namespace e2e {

inline std::string screenSvg(Session& session) {
  constexpr int cellWidth = 10;
  constexpr int cellHeight = 20;
  constexpr int baseline = 15;
  constexpr int cursorThickness = 2;
  const int rows = session.rows();
  const int columns = session.columns();
  std::vector<std::vector<CellView>> cells(static_cast<std::size_t>(rows));
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) cells[static_cast<std::size_t>(row - 1)].push_back(session.cell(row, column));
  }
  const auto hexColour = [](std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb));
    return std::string(text);
  };
  const auto at = [&](int row, int column) -> const CellView& {
    return cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
  };
  const auto rect = [&](int x, int y, int width, int height, std::uint32_t rgb) {
    return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\" fill=\"" + hexColour(rgb) + "\"/>\n";
  };
  // Each character placed at its own cell, so the grid holds in any font.
  const auto text = [&](int row, int firstColumn, const std::u32string& characters, std::uint32_t rgb) {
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
  };

  const int width = columns * cellWidth;
  const int height = rows * cellHeight;
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
                    std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                    std::to_string(height) + "\">\n<g shape-rendering=\"crispEdges\">\n";
  for (int row = 1; row <= rows; ++row) {
    // One rectangle per run of cells with the same background.
    for (int start = 1; start <= columns;) {
      int end = start + 1;
      while (end <= columns && at(row, end).backgroundRgb == at(row, start).backgroundRgb) ++end;
      out += rect((start - 1) * cellWidth, (row - 1) * cellHeight, (end - start) * cellWidth, cellHeight,
                  at(row, start).backgroundRgb);
      start = end;
    }
  }
  out += "</g>\n<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"16\" "
         "xml:space=\"preserve\">\n";
  for (int row = 1; row <= rows; ++row) {
    // One text per run of characters in one colour; blanks, whose colour
    // does not show, join any run.
    for (int start = 1; start <= columns;) {
      if (at(row, start).character == U' ') {
        ++start;
        continue;
      }
      const std::uint32_t colour = at(row, start).foregroundRgb;
      int end = start;  // one past the last character of the run
      for (int column = start; column <= columns; ++column) {
        const CellView& next = at(row, column);
        if (next.character == U' ') continue;
        if (next.foregroundRgb != colour) break;
        end = column + 1;
      }
      std::u32string characters;
      for (int column = start; column < end; ++column) characters += at(row, column).character;
      out += text(row, start, characters, colour);
      start = end;
    }
  }
  out += "</g>\n";

  const CursorView shown = session.cursor();
  if (shown.visible && shown.row <= rows && shown.column <= columns) {
    const CellView& under = at(shown.row, shown.column);
    const int x = (shown.column - 1) * cellWidth;
    const int y = (shown.row - 1) * cellHeight;
    switch (shown.shape) {
      case CursorShape::underline:
        out += rect(x, y + cellHeight - cursorThickness, cellWidth, cursorThickness, under.foregroundRgb);
        break;
      case CursorShape::barLeft:
        out += rect(x, y, cursorThickness, cellHeight, under.foregroundRgb);
        break;
      case CursorShape::block:
      case CursorShape::unknown:
        // The cell in reverse, as a terminal shows a block cursor.
        out += rect(x, y, cellWidth, cellHeight, under.foregroundRgb);
        if (under.character != U' ') {
          out += "<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"16\">\n" +
                 text(shown.row, shown.column, std::u32string(1, under.character), under.backgroundRgb) + "</g>\n";
        }
        break;
    }
  }
  out += "</svg>\n";
  return out;
}

}  // namespace e2e
