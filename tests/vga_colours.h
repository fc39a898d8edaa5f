#pragma once
// The 16 PC text colours as the VGA shows them, written out here rather than
// taken from the program, so that a wrong colour in the program shows as a
// failure. Colour numbers are the PC's: 0 black, 1 blue, 2 green, 3 cyan,
// 4 red, 5 magenta, 6 brown, 7 light grey, 8 to 15 their bright forms.

#include <array>
#include <cstdint>

namespace testing_terminal {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

// clang-format off
inline constexpr std::array<Rgb, 16> vgaColours{{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};
// clang-format on

// The PC colour of each of a terminal's 16 colours, which come in ANSI order
// (black, red, green, yellow, blue, magenta, cyan, white, then the bright ones).
inline constexpr std::array<int, 16> pcColourOfAnsi{0, 4, 2, 6, 1, 5, 3, 7,
                                                    8, 12, 10, 14, 9, 13, 11, 15};

}  // namespace testing_terminal
