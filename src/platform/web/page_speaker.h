#pragma once
// The speaker on the page's Web Audio context: each tone a square wave
// scheduled on the audio clock right behind the one before it.

#include "console/speaker.h"

namespace platform::web {

class PageSpeaker final : public console::Speaker {
 public:
  void play(std::uint16_t divisor, std::uint32_t periods) override;
  void stop() override;
};

}  // namespace platform::web
