#pragma once
// The speaker on the system's default sound device, through waveOut.

#include <memory>

#include "console/clock.h"
#include "console/device_speaker.h"
#include "console/speaker.h"

namespace platform::windows {

class WaveOutSpeaker final : public console::DeviceSpeaker {
 public:
  // Tones start on `clock`, the tone channel's.
  explicit WaveOutSpeaker(console::Clock& clock);
};

// The speaker for the run: the sound device when sound is wanted, else the
// silent speaker. The tones start on `clock`, the tone channel's.
std::unique_ptr<console::Speaker> openSpeaker(bool soundWanted, console::Clock& clock);

}  // namespace platform::windows
