#pragma once
// The terminal's current graphic rendition as the writer knows it, and the
// fewest SGR bytes that give a cell the colours it needs.
//
// A colour is a PC colour number 0 to 15, or unknownColour for the
// terminal's default colour or one the writer has not set; once the
// rendition is known (after a reset) it is the default. The whole pen is
// unknown at first (the terminal may have bold, reverse or anything else
// left on), and then the first change starts with a reset.

#include <cstdint>
#include <optional>
#include <string>

#include "terminal/terminal_colours.h"

namespace terminal {

inline constexpr std::uint8_t unknownColour = defaultColour;

struct Pen {
  std::uint8_t foreground = unknownColour;
  std::uint8_t background = unknownColour;
  std::optional<bool> blink;  // nothing: the rendition is not known at all
  bool operator==(const Pen&) const = default;
};

// What a cell needs of the pen; a blank needs only its background.
struct PenNeed {
  std::optional<std::uint8_t> foreground;
  std::uint8_t background = 0;
  std::optional<bool> blink;
};

struct PenChange {
  std::string bytes;  // empty when the pen already serves
  Pen pen;            // the pen afterwards
};

PenChange changePen(ColourMode mode, const Pen& from, const PenNeed& need);

}  // namespace terminal
