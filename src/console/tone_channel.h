#pragma once
// The tone channel: tones played in the background, one after the other.
//
// Time is counted in tone periods of 2,048 / 1,193,180 s on the monotonic
// clock, from the moment playback started (the "anchor"): tick k is the k-th
// period boundary after it. An entry taken on tick s with length P sounds
// until tick s + P, when the next entry, if any, is taken on the same tick,
// so tones follow each other without a gap. The channel's state (queued
// tones, remaining periods, toneSounding) is worked out from the clock, and
// the speaker is handed each entry's start: the time of its start tick, and
// whether it follows the entry before.
//
// The wait before a tone is queued (until queued tones | remaining periods
// is below 2) leaves at most two entries waiting, so a tone queue of 38
// entries could never fill; nothing waits for room in it.

#include <chrono>
#include <cstdint>
#include <vector>

#include "console/clock.h"
#include "console/number.h"
#include "console/source_location.h"
#include "console/speaker.h"

namespace console {

class ToneChannel {
 public:
  ToneChannel(Clock& clock, Speaker& speaker) : clock_(clock), speaker_(speaker) {}

  void playTone(std::int16_t frequencyHz, Number durationTicks,
                SourceLocation where = SourceLocation::current());
  void stopTone();
  bool toneSounding();
  // Blocks, sleeping, while a tone sounds (the bell waits for it).
  void waitWhileSounding();

  struct State {
    std::uint32_t queuedTones = 0;
    std::uint32_t remainingPeriods = 0;
    bool sounding = false;
  };
  State state();

 private:
  struct Entry {
    std::int64_t startTick;
    std::uint32_t periods;
    std::int64_t endTick() const { return startTick + periods; }
  };

  std::int64_t ticksSinceAnchor(std::chrono::nanoseconds now) const;
  std::chrono::nanoseconds timeOfTick(std::int64_t tick) const;
  void dropFinished(std::int64_t tick);

  Clock& clock_;
  Speaker& speaker_;
  std::chrono::nanoseconds anchor_{0};
  std::vector<Entry> entries_;  // started or waiting, in playing order
};

}  // namespace console
