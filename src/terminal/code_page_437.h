#pragma once
// Code page 437: the PC's character set, every code drawn as a glyph, and
// the UTF-8 that shows each glyph on a terminal.

#include <cstdint>
#include <optional>
#include <string>

namespace terminal {

// The Unicode character that shows the glyph of a code (code 0 shows as a
// blank, the control codes 1 to 31 and 127 as their PC symbols).
char32_t unicodeOf(std::uint8_t code);

// The code whose glyph is this character, if code page 437 has one. Used for
// typed characters, so the control range maps only from its symbols.
std::optional<std::uint8_t> codePage437Of(char32_t character);

// The UTF-8 form of the glyph of a code.
const std::string& glyphBytes(std::uint8_t code);

}  // namespace terminal
