#pragma once
// Cutting pieces out of a text, positions counted from 1. A cut that reaches
// past the end of the text gives what the text holds: fewer characters, or
// the empty text when the position lies beyond the end.

#include <cstddef>
#include <string>
#include <string_view>

namespace tricks {

// count characters of text from position on (1-based).
std::string takeCharacters(std::string_view text, std::size_t position, std::size_t count);
// The last count characters of text; the whole text when it is shorter.
std::string lastCharacters(std::string_view text, std::size_t count);

}  // namespace tricks
