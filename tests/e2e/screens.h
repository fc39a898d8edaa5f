#pragma once
// The screens the end-to-end tests expect: the main menu and the quit
// screen, each a list of texts at their rows and columns, black on red on a
// red 80 x 25 screen (the fixtures' screens and colours).

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures/fixtures.h"
#include "harness.h"

namespace e2e {

using fixtures::PlacedText;

std::span<const PlacedText> menuTexts();
std::span<const PlacedText> quitTexts();

// How the screen is coloured: black on red, or in the terminal's own
// colours (without colour, as with --no-color).
enum class Colours { blackOnRed, terminalDefault };

// Every cell of the 80 x 25 screen that differs from the texts black on red
// with every other cell a red blank (or both in the terminal's own colours;
// on a terminal of 24 rows, rows 1 to 24), described for a failure message;
// empty when the screen shows exactly that.
std::vector<std::string> differences(Session& session, std::span<const PlacedText> texts,
                                     Colours colours = Colours::blackOnRed);
// The first few differences, one per line.
std::string describe(const std::vector<std::string>& differences);

// Polls until the screen shows exactly the texts.
bool waitForScreen(Session& session, std::span<const PlacedText> texts, std::chrono::milliseconds deadline = 5s,
                   Colours colours = Colours::blackOnRed);

}  // namespace e2e
