#pragma once
// The speaker on ALSA's default device: a square wave played by an audio
// thread, so that play() returns at once. Without the sound library or a
// sound device the tones play silently; the tone channel's timing does not
// depend on either.

#include <cstdint>
#include <memory>
#include <optional>

#include "console/clock.h"
#include "console/speaker.h"

namespace platform::posix {

class AlsaSpeaker final : public console::Speaker {
 public:
  // Tones start on `clock`, the tone channel's.
  explicit AlsaSpeaker(console::Clock& clock);
  // Cuts a sounding tone off and waits a short, bounded time for the audio
  // thread; a thread that does not finish is left, owning its own state.
  ~AlsaSpeaker() override;
  AlsaSpeaker(const AlsaSpeaker&) = delete;
  AlsaSpeaker& operator=(const AlsaSpeaker&) = delete;

  void play(std::uint16_t divisor, std::uint32_t periods, std::chrono::nanoseconds startsAt,
            bool follows) override;
  void stop() override;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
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
