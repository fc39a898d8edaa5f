#pragma once
// The program's own assertion, for the invariants the model files state in
// their opening paragraphs: BRAINTEASERS_ASSERT(condition). Where the build
// checks them (BRAINTEASERS_ASSERTIONS: Debug builds and the test
// command's), a condition that does not hold says where and what on
// standard error and aborts the run, before a broken state can do harm.
// Elsewhere the check compiles to nothing: the condition is not evaluated,
// so it may cost what it likes.

#ifdef BRAINTEASERS_ASSERTIONS

#include <cstdio>
#include <cstdlib>

namespace console {

[[noreturn]] inline void invariantBroken(const char* file, int line, const char* condition) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
  std::abort();
}

}  // namespace console

#define BRAINTEASERS_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::console::invariantBroken(__FILE__, __LINE__, #condition))

#else

// Still compiled, never run: a name used only in a check stays used.
#define BRAINTEASERS_ASSERT(condition) static_cast<void>(sizeof(!(condition)))

#endif
