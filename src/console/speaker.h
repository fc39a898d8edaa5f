#pragma once
// What the tone channel needs of a speaker: a square wave of
// 1,193,180 / divisor Hz for a number of tone periods (2,048 / 1,193,180 s
// each), played in the background, each tone following the one before it
// without a gap. When a tone starts is the tone channel's to say, on its
// clock's monotonic time; the speaker puts that time on its device's
// timeline and decides nothing of its own.

#include <chrono>
#include <cstdint>

namespace console {

class Speaker {
 public:
  // The units of play(): the timer input that the divisor divides, and the
  // timer cycles in one tone period.
  static constexpr std::int64_t timerInputHz = 1'193'180;
  static constexpr std::int64_t cyclesPerTonePeriod = 2'048;

  virtual ~Speaker() = default;
  // Queues a tone that starts at `startsAt` (the tone channel's monotonic
  // time); one that `follows` starts as the tone before it ends, joined to
  // it without a gap. Returns at once.
  virtual void play(std::uint16_t divisor, std::uint32_t periods, std::chrono::nanoseconds startsAt,
                    bool follows) = 0;
  // Silences the speaker and drops every queued tone.
  virtual void stop() = 0;
};

}  // namespace console
