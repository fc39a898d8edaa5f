#pragma once
// The texts of the main menu at their rows and columns, as the unit and the
// end-to-end tests both expect them.

#include <array>
#include <string_view>

namespace layout {

struct PlacedText {
  int row;
  int column;
  std::string_view text;  // ASCII
};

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

}  // namespace layout
