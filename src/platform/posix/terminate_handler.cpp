// What ends the run when an exception escapes (a fault of the program
// itself: the run-time errors, a break and running out of memory all end in
// main). It says what the C++ runtime's own handler says, the exception's
// type and its what(), then aborts.
//
// The type is named as the compiler encodes it ("St13runtime_error"): the
// runtime's handler decodes the name, and with the runtime linked into the
// executable that handler and its decoder are a sixth of the file, read from
// disk at every start for a message no correct run shows. Defining the handler the
// runtime starts with keeps its own handler, and the decoder, out of the
// link. The executable alone is built with this file, and only with the
// runtime linked in; with the shared runtime its handler stays.

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "platform/posix/standard_streams.h"

namespace {

[[noreturn]] void reportAndAbort() noexcept {
  // A what() that throws comes back here.
  static bool terminating = false;
  if (terminating) {
    platform::posix::writeError("terminate called recursively\n");
    std::abort();
  }
  terminating = true;
  const std::type_info* const type = abi::__cxa_current_exception_type();
  if (type == nullptr) {
    platform::posix::writeError("terminate called without an active exception\n");
    std::abort();
  }
  platform::posix::writeError("terminate called after throwing an instance of '");
  platform::posix::writeError(type->name());
  platform::posix::writeError("'\n");
  try {
    throw;
  } catch (const std::exception& exception) {
    platform::posix::writeError("  what():  ");
    platform::posix::writeError(exception.what());
    platform::posix::writeError("\n");
  } catch (...) {
  }
  std::abort();
}

}  // namespace

// The runtime's variable for the handler in force, which std::set_terminate
// changes; its own definition starts it at the decoding handler.
namespace __cxxabiv1 {
std::terminate_handler __terminate_handler = reportAndAbort;
}  // namespace __cxxabiv1
