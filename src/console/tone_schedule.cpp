#include "console/tone_schedule.h"

#include <algorithm>

#include "console/speaker.h"

namespace console {
namespace {

constexpr std::int64_t timerInputHz = console::Speaker::timerInputHz;
constexpr std::int64_t cyclesPerTonePeriod = console::Speaker::cyclesPerTonePeriod;
constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;
constexpr std::int64_t highestAudibleHz = 20'000;
constexpr double amplitude = 8'192;  // a quarter of full scale

bool audible(std::uint16_t divisor) { return divisor * highestAudibleHz >= timerInputHz; }

// The rounding below is written out: the maths library would otherwise be
// loaded at every start for it alone.

// How far into its cycle a phase (in cycles) is. Phases are never
// negative, so dropping the fraction leaves the whole cycles.
double intoCycle(double phase) {
  return phase - static_cast<double>(static_cast<std::int64_t>(phase));
}

// The integral of the wave (+1 for the first half of each cycle, -1 for the
// second) from phase 0 to the phase given in cycles.
double rise(double phase) {
  const double inCycle = intoCycle(phase);
  return inCycle < 0.5 ? inCycle : 1 - inCycle;
}

// The nearest whole number, halves away from zero (as std::lround). Both the
// truncation and the subtraction are exact.
std::int16_t nearestSample(double value) {
  auto whole = static_cast<std::int16_t>(value);
  const double rest = value - whole;
  if (rest >= 0.5) ++whole;
  if (rest <= -0.5) --whole;
  return whole;
}

}  // namespace

MonotonicTime Tone::endsAt() const {
  return startsAt +
         std::chrono::nanoseconds(static_cast<std::int64_t>(periods) * cyclesPerTonePeriod *
                                  nanosecondsPerSecond / timerInputHz);
}

void ToneSchedule::add(const Tone& tone) {
  if (!tone.follows || parts_.empty()) {
    // Whatever is left of an earlier run has had its time.
    parts_.clear();
    runStart_ = tone.startsAt;
    cyclesAtEnd_ = 0;
    nextFrame_ = 0;
  }
  cyclesAtEnd_ += static_cast<std::int64_t>(tone.periods) * cyclesPerTonePeriod;
  parts_.push_back(Part{tone.divisor, cyclesAtEnd_ * rateHz_ / timerInputHz});
  dropFinishedParts();
}

void ToneSchedule::catchUp(MonotonicTime heardAt) {
  if (parts_.empty()) return;
  const std::int64_t lateNanoseconds = (heardAt - runStart_).count();
  // Rounded up: the frame made next is heard at its time or before it.
  const std::int64_t firstFrameInTime =
      lateNanoseconds <= 0
          ? 0
          : (lateNanoseconds * rateHz_ + nanosecondsPerSecond - 1) / nanosecondsPerSecond;
  nextFrame_ = std::clamp(firstFrameInTime, nextFrame_, parts_.back().endFrame);
  dropFinishedParts();
}

void ToneSchedule::fill(std::span<std::int16_t> samples) {
  for (std::int16_t& sample : samples) {
    dropFinishedParts();
    const std::uint16_t divisor = parts_.front().divisor;
    if (audible(divisor)) {
      const double cyclesPerFrame =
          static_cast<double>(timerInputHz) / (divisor * static_cast<double>(rateHz_));
      const double next = phase_ + cyclesPerFrame;
      const double mean = (rise(next) - rise(phase_)) / cyclesPerFrame;
      sample = nearestSample(amplitude * mean);
      phase_ = intoCycle(next);
    } else {
      sample = 0;
    }
    ++nextFrame_;
  }
  dropFinishedParts();
}

void ToneSchedule::clear() { parts_.clear(); }

void ToneSchedule::dropFinishedParts() {
  // The last part stays, so that a tone that follows it can join the run.
  while (parts_.size() > 1 && parts_.front().endFrame <= nextFrame_) parts_.pop_front();
}

}  // namespace console
