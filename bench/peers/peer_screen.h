#pragma once
// What the two peer programs of the comparison benchmark draw, as the real
// program does: the main menu black on red, and after "1" the first trick's
// prompt on row 17 with a line of at most 255 characters typed after it,
// each burst of characters refused with one bell. Enter, Ctrl+C or "q" at
// the menu ends the program.

#include <string_view>

#include "menu_layout.h"

namespace peers {

inline constexpr std::string_view prompt = "Pick a number from 1 to 9 = ";
inline constexpr int promptRow = 17;
inline constexpr int maximumLineLength = 255;

inline bool endsTheRun(int key) { return key == '\r' || key == 3; }

}  // namespace peers
