#include "terminal/terminal_colours.h"

#include <array>
#include <limits>

namespace terminal {
namespace {

constexpr std::array<Rgb, 16> vgaColours{{
    {0x00, 0x00, 0x00},  // 0 black
    {0x00, 0x00, 0xAA},  // 1 blue
    {0x00, 0xAA, 0x00},  // 2 green
    {0x00, 0xAA, 0xAA},  // 3 cyan
    {0xAA, 0x00, 0x00},  // 4 red
    {0xAA, 0x00, 0xAA},  // 5 magenta
    {0xAA, 0x55, 0x00},  // 6 brown
    {0xAA, 0xAA, 0xAA},  // 7 light grey
    {0x55, 0x55, 0x55},  // 8 dark grey
    {0x55, 0x55, 0xFF},  // 9 light blue
    {0x55, 0xFF, 0x55},  // 10 light green
    {0x55, 0xFF, 0xFF},  // 11 light cyan
    {0xFF, 0x55, 0x55},  // 12 light red
    {0xFF, 0x55, 0xFF},  // 13 light magenta
    {0xFF, 0xFF, 0x55},  // 14 yellow
    {0xFF, 0xFF, 0xFF},  // 15 white
}};

// ANSI numbers colours red-first (1 red, 4 blue), the PC blue-first.
constexpr std::array<int, 8> ansiOfPc{0, 4, 2, 6, 1, 5, 3, 7};

// The xterm palette from entry 16: a 6 x 6 x 6 cube, then 24 greys.
constexpr Rgb paletteColour(int entry) {
  constexpr std::array<int, 6> cubeLevels{0, 95, 135, 175, 215, 255};
  if (entry >= 232) {
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (entry - 232));
    return {grey, grey, grey};
  }
  const int cube = entry - 16;
  return {static_cast<std::uint8_t>(cubeLevels[static_cast<std::size_t>(cube / 36)]),
          static_cast<std::uint8_t>(cubeLevels[static_cast<std::size_t>(cube / 6 % 6)]),
          static_cast<std::uint8_t>(cubeLevels[static_cast<std::size_t>(cube % 6)])};
}

constexpr int distanceSquared(Rgb a, Rgb b) {
  const int red = a.red - b.red;
  const int green = a.green - b.green;
  const int blue = a.blue - b.blue;
  return red * red + green * green + blue * blue;
}

constexpr std::array<int, 16> nearestEntries = [] {
  std::array<int, 16> nearest{};
  for (std::size_t colour = 0; colour < nearest.size(); ++colour) {
    int best = std::numeric_limits<int>::max();
    for (int entry = 16; entry <= 255; ++entry) {
      const int distance = distanceSquared(vgaColours[colour], paletteColour(entry));
      if (distance < best) {
        best = distance;
        nearest[colour] = entry;
      }
    }
  }
  return nearest;
}();

// layer 3 selects the foreground, 4 the background.
std::string colourParameters(ColourMode mode, int pcColour, int layer) {
  if (pcColour == defaultColour) return std::to_string(layer * 10 + 9);
  switch (mode) {
    case ColourMode::none:
      // Cells carry no colour of their own then: only the default is asked for.
      break;
    case ColourMode::ansi16: {
      // The bright colours by the aixterm numbers 90-97 and 100-107.
      const int base = pcColour >= 8 ? layer * 10 + 60 : layer * 10;
      return std::to_string(base + ansiOfPc[static_cast<std::size_t>(pcColour & 7)]);
    }
    case ColourMode::palette256:
      return std::to_string(layer) + "8;5;" +
             std::to_string(nearestEntries[static_cast<std::size_t>(pcColour)]);
    case ColourMode::trueColour: {
      const Rgb rgb = vgaColour(pcColour);
      return std::to_string(layer) + "8;2;" + std::to_string(rgb.red) + ";" +
             std::to_string(rgb.green) + ";" + std::to_string(rgb.blue);
    }
  }
  return {};
}

}  // namespace

ColourMode colourModeFor(int colours, std::string_view colorTerm) {
  if (colours < 8) return ColourMode::none;
  if (colorTerm == "truecolor" || colorTerm == "24bit") return ColourMode::trueColour;
  if (colours >= 256) return ColourMode::palette256;
  return ColourMode::ansi16;
}

Rgb vgaColour(int pcColour) { return vgaColours[static_cast<std::size_t>(pcColour)]; }

int nearestPaletteEntry(int pcColour) { return nearestEntries[static_cast<std::size_t>(pcColour)]; }

std::string foregroundParameters(ColourMode mode, int pcColour) {
  return colourParameters(mode, pcColour, 3);
}

std::string backgroundParameters(ColourMode mode, int pcColour) {
  return colourParameters(mode, pcColour, 4);
}

}  // namespace terminal
