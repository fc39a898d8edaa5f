#pragma once
// Reading numbers from text: decimal forms with blanks anywhere inside, "E"
// and "D" exponents, the radix forms "&H", "&O" and "&", and the type
// suffixes "#", "!", "%" and "&". Texts are byte strings of code page 437.

#include <cstddef>
#include <string_view>

#include "console/source_location.h"

namespace console {

struct ScanResult {
  double value;
  std::size_t stop;  // counted from 0
};

// One number at start; the stop position lies after the number, its suffix
// and the blanks after them. Raises "Overflow" and "Type mismatch".
ScanResult scanNumber(std::string_view text, std::size_t start,
                      SourceLocation where = SourceLocation::current());
// The number at the start of the text; the rest is ignored.
double parseNumber(std::string_view text, SourceLocation where = SourceLocation::current());

}  // namespace console
