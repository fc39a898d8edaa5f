#include "platform/web/page_speaker.h"

#include "platform/web/page_bridge.h"

namespace platform::web {
namespace {

// Pitches above this are past hearing (the tone channel's silent interval
// among them): they keep their place in the schedule as silence.
constexpr double highestAudibleHz = 20'000;

}  // namespace

void PageSpeaker::play(std::uint16_t divisor, std::uint32_t periods,
                       std::chrono::nanoseconds startsAt, bool follows) {
  const double frequencyHz = static_cast<double>(Speaker::timerInputHz) / divisor;
  const double seconds = static_cast<double>(periods) * Speaker::cyclesPerTonePeriod /
                         static_cast<double>(Speaker::timerInputHz);
  scheduleTone(frequencyHz <= highestAudibleHz ? frequencyHz : 0, seconds, startsAt, follows);
}

void PageSpeaker::stop() { cancelTones(); }

}  // namespace platform::web
