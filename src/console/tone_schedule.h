#pragma once
// The samples of the speaker's tones, each put at the time the program's
// tone channel gives it.
//
// Time: a run of tones starts when its first tone starts, and frame n of the
// run belongs at that time + n / rate. A tone that follows the one before
// it joins the run without a gap; any other starts a run of its own. Tone
// boundaries are counted in timer cycles from the start of the run (a tone
// period is 2,048 cycles of 1,193,180 Hz) and only then turned into frames,
// so lengths do not drift however many tones follow each other.
//
// Frames that could only be heard after their time are skipped, never
// played late (catchUp): the sound may start late, while the sound library
// and the device are opened or behind what the device still holds, but it
// never ends after the program's tone, so the bell, which waits for the end
// of the tone, never rings while the tone is heard. The wave's phase runs on
// over skipped frames and from one tone into the next, so neither clicks.
//
// Sound: a square wave of 1,193,180 / divisor Hz, mono, 16 bits. Each sample
// is the wave averaged over the sample's span (a box filter), which keeps
// the edges where they belong between samples and takes the worst of the
// aliasing away. Divisors whose pitch lies above 20 kHz, the top of hearing
// (divisor 59 and below, which includes the 66 kHz "silent" tone of
// frequency 0), play silence for their length: at 48 kHz they could only be
// heard as aliases.

#include <chrono>
#include <cstdint>
#include <deque>
#include <span>

namespace console {

// The tone channel's clock's monotonic time.
using MonotonicTime = std::chrono::nanoseconds;

struct Tone {
  std::uint16_t divisor;
  std::uint32_t periods;
  MonotonicTime startsAt;  // when the program's tone channel starts it
  bool follows;            // it starts as the tone before it ends

  MonotonicTime endsAt() const;
};

class ToneSchedule {
 public:
  explicit ToneSchedule(unsigned rateHz) : rateHz_(rateHz) {}

  void add(const Tone& tone);
  // The next frame would be heard at this time: drops every frame that
  // belongs before it.
  void catchUp(MonotonicTime heardAt);
  // Frames still to be made.
  std::int64_t framesLeft() const {
    return parts_.empty() ? 0 : parts_.back().endFrame - nextFrame_;
  }
  // Makes the next samples.size() frames (at most framesLeft()).
  void fill(std::span<std::int16_t> samples);
  void clear();

 private:
  // A tone's frames within the run, up to (not including) endFrame.
  struct Part {
    std::uint16_t divisor;
    std::int64_t endFrame;
  };

  void dropFinishedParts();

  std::int64_t rateHz_;
  MonotonicTime runStart_{};
  std::int64_t cyclesAtEnd_ = 0;  // from the start of the run
  std::int64_t nextFrame_ = 0;    // from the start of the run
  std::deque<Part> parts_;        // the one sounding first
  double phase_ = 0;              // in cycles, 0 to 1
};

}  // namespace console
