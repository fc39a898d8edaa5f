#pragma once
// The 16 PC text colours as a terminal shows them. Colour numbers are the
// PC's (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
// 7 light grey, 8 to 15 their bright forms); each terminal gets them as
// exactly as it allows: the VGA colours themselves in 24-bit terminals, the
// nearest entries of the 256-colour palette, or the 16 ANSI colours; or not
// at all, every cell then in the terminal's own colours.
//
// Colour 16 is the terminal's default colour (SGR 39 and 49).

#include <cstdint>
#include <string>
#include <string_view>

namespace terminal {

enum class ColourMode { none, ansi16, palette256, trueColour };

inline constexpr int defaultColour = 16;

// From the number of colours the terminal declares and the value of
// COLORTERM (never read here from the environment): none below 8 colours;
// exact colours when COLORTERM says truecolor or 24bit; the 256-colour
// palette for 256 colours or more; else ANSI.
ColourMode colourModeFor(int colours, std::string_view colorTerm);

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

// The VGA colour of a PC colour number 0 to 15.
Rgb vgaColour(int pcColour);

// The entry of the 256-colour palette nearest to a PC colour. Only the
// colour cube and the grey ramp (16 to 255) count: the first 16 entries are
// whatever the user's theme makes them.
int nearestPaletteEntry(int pcColour);

// The SGR parameters that select a PC colour (0 to 15) or the default
// colour (16) as foreground or background, for example "31", "38;5;124",
// "48;2;170;0;0" or "49".
std::string foregroundParameters(ColourMode mode, int pcColour);
std::string backgroundParameters(ColourMode mode, int pcColour);

}  // namespace terminal
