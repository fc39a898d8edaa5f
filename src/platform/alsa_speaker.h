#pragma once
// The speaker on ALSA's default device: a square wave played by an audio
// thread, so that play() returns at once. Without a sound device the tones
// play silently; the tone channel's timing does not depend on the device.

#include <memory>

#include "console/speaker.h"

namespace platform {

class AlsaSpeaker final : public console::Speaker {
 public:
  AlsaSpeaker();
  // Cuts a sounding tone off and waits a short, bounded time for the audio
  // thread; a thread that does not finish is left, owning its own state.
  ~AlsaSpeaker() override;
  AlsaSpeaker(const AlsaSpeaker&) = delete;
  AlsaSpeaker& operator=(const AlsaSpeaker&) = delete;

  void play(std::uint16_t divisor, std::uint32_t periods) override;
  void stop() override;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace platform
