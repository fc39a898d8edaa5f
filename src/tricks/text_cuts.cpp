/*
 * Both cuts take a piece with substr and copy it out, checking the bounds first because substr
 * throws past the end.
 */
#include "tricks/text_cuts.h"

#include <algorithm>

namespace tricks {

std::string takeCharacters(std::string_view text, std::size_t position, std::size_t count) {
  if (position == 0 || position > text.size()) return {};
  return std::string(text.substr(position - 1, count));
}

std::string lastCharacters(std::string_view text, std::size_t count) {
  return std::string(text.substr(text.size() - std::min(count, text.size())));
}

}  // namespace tricks
