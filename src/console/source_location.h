#pragma once
// The call site of a statement in the program, recorded by the compiler.
//
// Used as a defaulted argument (SourceLocation where =
// SourceLocation::current()), it holds the file and line of the call that
// left the argument out, as std::source_location does. Our own type, built
// on the builtins that GCC and clang both have, so that every build,
// including those whose standard library lacks <source_location>, records
// call sites one way.

namespace console {

class SourceLocation {
 public:
  static constexpr SourceLocation current(const char* fileName = __builtin_FILE(),
                                          unsigned line = __builtin_LINE()) {
    return SourceLocation(fileName, line);
  }

  constexpr const char* file_name() const { return fileName_; }
  constexpr unsigned line() const { return line_; }

 private:
  constexpr SourceLocation(const char* fileName, unsigned line)
      : fileName_(fileName), line_(line) {}

  const char* fileName_;
  unsigned line_;
};

}  // namespace console
