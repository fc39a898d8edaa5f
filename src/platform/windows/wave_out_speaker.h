#pragma once
// The speaker on the system's default sound device, through waveOut.

#include <memory>

#include "console/speaker.h"

namespace platform::windows {

class WaveOutSpeaker final : public console::Speaker {
 public:
  WaveOutSpeaker();
  ~WaveOutSpeaker() override;
  WaveOutSpeaker(const WaveOutSpeaker&) = delete;
  WaveOutSpeaker& operator=(const WaveOutSpeaker&) = delete;

  void play(std::uint16_t divisor, std::uint32_t periods) override;
  void stop() override;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

// The speaker for the run: the sound device when sound is wanted, else the
// silent speaker.
std::unique_ptr<console::Speaker> openSpeaker(bool soundWanted);

}  // namespace platform::windows
