#pragma once
// The speaker on the page's Web Audio context: each tone a square wave
// scheduled on the audio clock at the time the tone channel gives it (the
// page's monotonic clock is the channel's), one that follows right behind
// the one before it.

#include "console/speaker.h"

namespace platform::web {

class PageSpeaker final : public console::Speaker {
 public:
  void play(std::uint16_t divisor, std::uint32_t periods, std::chrono::nanoseconds startsAt,
            bool follows) override;
  void stop() override;
};

}  // namespace platform::web
