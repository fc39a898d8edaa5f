#include "console/run_error.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace console {

CallSite CallSite::of(const SourceLocation& where) {
  // The module number is a 16-bit FNV-1a hash of the file's base name, so it
  // does not depend on the directory the program was built in.
  std::string_view path = where.file_name();
  if (auto slash = path.find_last_of('/'); slash != std::string_view::npos) {
    path.remove_prefix(slash + 1);
  }
  std::uint32_t hash = 2166136261u;
  for (char c : path) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return CallSite{static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu)),
                  static_cast<std::uint16_t>(where.line())};
}

std::string CallSite::text() const {
  std::array<char, 10> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%04X:%04X", module, line);
  return std::string(buffer.data(), 9);
}

void raiseError(std::uint16_t id, SourceLocation where) { throw RunError(id, CallSite::of(where)); }

void endProgram() { throw ProgramEnd{}; }

void reportBreak() { throw BreakEnd{}; }

}  // namespace console
