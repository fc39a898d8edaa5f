// Preloaded into the program (LD_PRELOAD) to stand for a machine without
// ALSA: dlopen of the sound library fails as if it were not installed;
// every other dlopen goes through.

#include <dlfcn.h>

#include <cstring>

extern "C" void* dlopen(const char* fileName, int flags) {
  if (fileName != nullptr && std::strcmp(fileName, "libasound.so.2") == 0) return nullptr;
  using Open = void* (*)(const char*, int);
  static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
  return next(fileName, flags);
}
