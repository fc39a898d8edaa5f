#pragma once
// The speaker on ALSA's default device: a square wave played by an audio
// thread (device_speaker.h), so that play() returns at once. Without the sound library or a
// sound device the tones play silently; the tone channel's timing does not
// depend on either.

#include <cstdint>
#include <optional>

#include "console/clock.h"
#include "console/device_speaker.h"

namespace platform::posix {

class AlsaSpeaker final : public console::DeviceSpeaker {
 public:
  // Tones start on `clock`, the tone channel's.
  explicit AlsaSpeaker(console::Clock& clock);
};

// What a playback device grants the speaker: its rate and the sizes of its
// period and of its whole buffer.
struct AlsaBuffer {
  unsigned rateHz = 0;
  std::int64_t periodFrames = 0;
  std::int64_t bufferFrames = 0;
};

// Opens the named playback device as the speaker opens its own, and reads
// back what the device granted; nothing without the sound library or the
// device.
std::optional<AlsaBuffer> grantedAlsaBuffer(const char* deviceName);

}  // namespace platform::posix
