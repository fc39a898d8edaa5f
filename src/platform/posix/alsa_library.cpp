/*
 * Fills a table of ALSA function pointers by running one lookup macro over the header's function
 * list, all or nothing.
 */
#include "platform/posix/alsa_library.h"

#include <dlfcn.h>

namespace platform::posix {
namespace {

void silentErrorHandler(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::optional<AlsaLibrary> loadAlsaLibrary() {
  void* handle = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return std::nullopt;
  AlsaLibrary alsa;
  bool complete = true;
#define BRAINTEASERS_ALSA_LOOKUP(name)                                     \
  alsa.name = reinterpret_cast<decltype(alsa.name)>(dlsym(handle, #name)); \
  complete = complete && alsa.name != nullptr;
  // One null result keeps complete false, though the remaining lookups still run.
  BRAINTEASERS_ALSA_FUNCTIONS(BRAINTEASERS_ALSA_LOOKUP)
#undef BRAINTEASERS_ALSA_LOOKUP
  if (!complete) {
    // The pointers found so far are discarded with alsa, so none outlives the handle.
    dlclose(handle);
    return std::nullopt;
  }
  // Before any other ALSA call.
  alsa.snd_lib_error_set_handler(silentErrorHandler);
  return alsa;
}

}  // namespace platform::posix
