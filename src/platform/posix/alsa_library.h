#pragma once
// ALSA's sound library, loaded at run time (dlopen) rather than linked, so
// that the program starts without it and a machine without it runs
// silently. Each function is reached through a pointer of the type that
// ALSA's own header declares for it.
//
// dlsym gives a name's default version, the one that ALSA's header declares
// (some of the buffer functions also keep an older version under the same
// name).

#include <alsa/asoundlib.h>

#include <optional>

namespace platform::posix {

// Every function the speaker calls.
#define BRAINTEASERS_ALSA_FUNCTIONS(X)       \
  X(snd_lib_error_set_handler)               \
  X(snd_config_update_free_global)           \
  X(snd_pcm_open)                            \
  X(snd_pcm_close)                           \
  X(snd_pcm_hw_params_malloc)                \
  X(snd_pcm_hw_params_free)                  \
  X(snd_pcm_hw_params_any)                   \
  X(snd_pcm_hw_params_set_access)            \
  X(snd_pcm_hw_params_set_format)            \
  X(snd_pcm_hw_params_set_channels)          \
  X(snd_pcm_hw_params_set_rate_resample)     \
  X(snd_pcm_hw_params_set_rate_near)         \
  X(snd_pcm_hw_params_set_period_size_near)  \
  X(snd_pcm_hw_params_set_buffer_size_near)  \
  X(snd_pcm_hw_params)                       \
  X(snd_pcm_hw_params_get_period_size)       \
  X(snd_pcm_hw_params_get_buffer_size)       \
  X(snd_pcm_sw_params_malloc)                \
  X(snd_pcm_sw_params_free)                  \
  X(snd_pcm_sw_params_current)               \
  X(snd_pcm_sw_params_get_boundary)          \
  X(snd_pcm_sw_params_set_start_threshold)   \
  X(snd_pcm_sw_params_set_avail_min)         \
  X(snd_pcm_sw_params_set_silence_threshold) \
  X(snd_pcm_sw_params_set_silence_size)      \
  X(snd_pcm_sw_params)                       \
  X(snd_pcm_prepare)                         \
  X(snd_pcm_avail)                           \
  X(snd_pcm_delay)                           \
  X(snd_pcm_state)                           \
  X(snd_pcm_recover)                         \
  X(snd_pcm_writei)                          \
  X(snd_pcm_wait)                            \
  X(snd_pcm_drop)

struct AlsaLibrary {
#define BRAINTEASERS_ALSA_POINTER(name) decltype(&::name) name = nullptr;
  BRAINTEASERS_ALSA_FUNCTIONS(BRAINTEASERS_ALSA_POINTER)
#undef BRAINTEASERS_ALSA_POINTER
};

// Loads libasound.so.2 with every function above, and silences ALSA's messages on standard error
// (the terminal is the screen). Nothing when the library or one of its functions is missing. The
// library stays loaded until the process ends, as a linked one would: its own caches point into it.
std::optional<AlsaLibrary> loadAlsaLibrary();

}  // namespace platform::posix
