#pragma once
// Run-time errors and the ends of a run.
//
// Every failure of the console services is a RunError carrying the 16-bit
// id of its message (error number n has id 0x1000 + n in the message table,
// but callers raise it by the plain number) and the call site in the program
// that led to it. raiseError never returns: it throws, line input catches
// while it converts an answer, and the one frame in main ends the run.
// endProgram and reportBreak end the run the same way, by unwinding to main.

#include <cstdint>
#include <exception>
#include <string>

#include "console/source_location.h"

namespace console {

// Error numbers raised by the console services and the tricks.
namespace errors {
inline constexpr std::uint16_t illegalFunctionCall = 5;
inline constexpr std::uint16_t overflow = 6;
inline constexpr std::uint16_t outOfMemory = 7;
inline constexpr std::uint16_t typeMismatch = 13;
inline constexpr std::uint16_t inputPastEndOfFile = 62;
}  // namespace errors

// Where in the program a failing statement stands, as the report prints it:
// a module number derived from the source file's name, and the line.
struct CallSite {
  std::uint16_t module = 0;
  std::uint16_t line = 0;

  static CallSite of(const SourceLocation& where);
  // "hhhh:hhhh", upper-case hexadecimal, leading zeros kept.
  std::string text() const;
};

class RunError : public std::exception {
 public:
  RunError(std::uint16_t id, CallSite where) : id_(id), where_(where) {}
  std::uint16_t id() const { return id_; }
  CallSite where() const { return where_; }
  const char* what() const noexcept override { return "run-time error"; }

 private:
  std::uint16_t id_;
  CallSite where_;
};

// Thrown by endProgram: the run ends normally.
struct ProgramEnd {};
// Thrown by reportBreak: the user broke the run while typing a line.
struct BreakEnd {};

[[noreturn]] void raiseError(std::uint16_t id, SourceLocation where = SourceLocation::current());
[[noreturn]] void endProgram();
[[noreturn]] void reportBreak();

}  // namespace console
