#pragma once
// ECMA-48 control sequences with one numeric parameter.

#include <string>

namespace platform {

// CSI n final, leaving out the parameter when it is 1, the default.
inline std::string controlSequence(int count, char final) {
  std::string bytes = "\x1b[";
  if (count != 1) bytes += std::to_string(count);
  bytes += final;
  return bytes;
}

}  // namespace platform
