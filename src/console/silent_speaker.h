#pragma once
// A speaker that sounds nothing: for --no-sound and for a build without a
// sound library. The tone channel keeps every tone's timing either way, so a
// silent run paces exactly as one with sound.

#include "console/speaker.h"

namespace console {

class SilentSpeaker final : public console::Speaker {
 public:
  void play(std::uint16_t, std::uint32_t, std::chrono::nanoseconds, bool) override {}
  void stop() override {}
};

}  // namespace console
