#pragma once
// The speaker on the system's default sound device, through waveOut.

#include <memory>

#include "console/clock.h"
#include "console/speaker.h"

namespace platform::windows {

class WaveOutSpeaker final : public console::Speaker {
 public:
  // Tones start on `clock`, the tone channel's.
  explicit WaveOutSpeaker(console::Clock& clock);
  ~WaveOutSpeaker() override;
  WaveOutSpeaker(const WaveOutSpeaker&) = delete;
  WaveOutSpeaker& operator=(const WaveOutSpeaker&) = delete;

  void play(std::uint16_t divisor, std::uint32_t periods, std::chrono::nanoseconds startsAt,
            bool follows) override;
  void stop() override;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

// The speaker for the run: the sound device when sound is wanted, else the
// silent speaker. The tones start on `clock`, the tone channel's.
std::unique_ptr<console::Speaker> openSpeaker(bool soundWanted, console::Clock& clock);

}  // namespace platform::windows
