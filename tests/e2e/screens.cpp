/*
 * Checks a session's screen cell by cell against a picture built from placed texts. Each
 * comparison builds that picture anew and reads the session's cells afresh, so nothing is kept
 * between calls. Waiting for a screen repeats the comparison until it finds no difference, and the
 * same list, shortened, serves as the failure message.
 */
#include "screens.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace e2e {

std::span<const PlacedText> menuTexts() { return fixtures::menuTexts(); }
std::span<const PlacedText> quitTexts() { return fixtures::quitTexts(); }

std::vector<std::string> differences(Session& session, std::span<const PlacedText> texts, Colours colours) {
  // A cell in the terminal's default colour reads as -1.
  const bool plain = colours == Colours::terminalDefault;
  const int foreground = plain ? -1 : fixtures::screenColours().foreground;
  const int background = plain ? -1 : fixtures::screenColours().background;
  // '\0' marks a cell that no text covers; a space inside a text is stored as ' ', so its
  // foreground is still compared.
  std::array<std::array<char, 80>, 25> expected{};
  for (auto& row : expected) row.fill('\0');
  for (const PlacedText& placed : texts) {
    for (std::size_t i = 0; i < placed.text.size(); ++i) {
      // Rows and columns count from 1: a text at row 2, column 1 starts at expected[1][0]. Texts
      // must stay within 25 rows and 80 columns, one byte per cell.
      expected[static_cast<std::size_t>(placed.row - 1)][static_cast<std::size_t>(placed.column - 1) + i] =
          placed.text[i];
    }
  }
  std::vector<std::string> found;
  // A terminal of 24 rows shows rows 1 to 24.
  const int rows = std::min(25, session.rows());
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const char text = expected[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
      const CellView cell = session.cell(row, column);
      const char32_t character = text == '\0' ? U' ' : static_cast<char32_t>(text);
      // A blank's foreground does not show.
      const bool foregroundRight = text == '\0' || cell.foreground == foreground;
      if (cell.character != character || cell.background != background || !foregroundRight || cell.blink) {
        char shown[16];
        std::snprintf(shown, sizeof shown, "U+%04X", static_cast<unsigned>(cell.character));
        found.push_back("row " + std::to_string(row) + " column " + std::to_string(column) + ": " + shown +
                        " colours " + std::to_string(cell.foreground) + " on " + std::to_string(cell.background) +
                        (cell.blink ? " blinking" : "") + ", expected '" + std::string(1, text == '\0' ? ' ' : text) +
                        (plain ? "' in the terminal's colours" : "' black on red"));
      }
    }
  }
  return found;
}

std::string describe(const std::vector<std::string>& differences) {
  std::string text = std::to_string(differences.size()) + " cells differ:";
  // A wholly wrong screen gives 2,000 entries; ten are listed, while the count above covers them
  // all.
  for (std::size_t i = 0; i < differences.size() && i < 10; ++i) text += "\n  " + differences[i];
  return text;
}

bool waitForScreen(Session& session, std::span<const PlacedText> texts, std::chrono::milliseconds deadline,
                   Colours colours) {
  return session.waitUntil([&] { return differences(session, texts, colours).empty(); }, deadline);
}

}  // namespace e2e
