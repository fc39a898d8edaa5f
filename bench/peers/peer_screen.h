#pragma once
// What the two peer programs of the comparison benchmark draw, as the real
// program does: the main menu black on red, and after "1" the first trick's
// prompt on row 17 with a line of at most 255 characters typed after it,
// each burst of characters refused with one bell. Enter, Ctrl+C or "q" at
// the menu ends the program.

#include <array>
#include <string_view>

namespace peers {

struct PlacedText {
  int row;
  int column;
  std::string_view text;
};

// The menu's texts at their rows and columns, built into each peer as the
// real program has them built in; the benchmark finds each peer's menu by
// the tests' fixture (tests/data/screens.json), so a text that drifts from
// it shows as a peer whose menu never comes.
inline constexpr std::array<PlacedText, 8> menuTexts{{
    {3, 18, "HEY, WHIZ-KID, HOW ABOUT SOME BRAIN-TEASERS?"},
    {5, 22, "(press key corresponding to choice)"},
    {7, 30, "1) POSITIVELY THREE"},
    {8, 30, "2) THREEE IN A ROW"},
    {9, 30, "3) AGES & AGES"},
    {10, 30, "4) HAPPY BIRTH-DATE"},
    {12, 22, "*  *  *  *  *  *  *  *  *  *  *  *  *"},
    {14, 17, "(When you've had enough, press Q to quit.)"},
}};

inline constexpr std::string_view prompt = "Pick a number from 1 to 9 = ";
inline constexpr int promptRow = 17;
inline constexpr int maximumLineLength = 255;

inline bool endsTheRun(int key) { return key == '\r' || key == 3; }

}  // namespace peers
