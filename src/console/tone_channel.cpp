#include "console/tone_channel.h"

#include <algorithm>
#include <cmath>

#include "console/check.h"
#include "console/run_error.h"

namespace console {
namespace {

__extension__ using Wide = __int128;

constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

}  // namespace

std::int64_t ToneChannel::ticksSinceAnchor(std::chrono::nanoseconds now) const {
  const Wide elapsed = (now - anchor_).count();
  return static_cast<std::int64_t>(elapsed * Speaker::timerInputHz /
                                   (Wide{Speaker::cyclesPerTonePeriod} * nanosecondsPerSecond));
}

std::chrono::nanoseconds ToneChannel::timeOfTick(std::int64_t tick) const {
  // Rounded up, so that at this time ticksSinceAnchor has reached the tick.
  const Wide numerator = Wide{tick} * Speaker::cyclesPerTonePeriod * nanosecondsPerSecond;
  const Wide nanoseconds = (numerator + Speaker::timerInputHz - 1) / Speaker::timerInputHz;
  return anchor_ + std::chrono::nanoseconds(static_cast<std::int64_t>(nanoseconds));
}

void ToneChannel::dropFinished(std::int64_t tick) {
  std::erase_if(entries_, [tick](const Entry& entry) { return entry.endTick() <= tick; });
}

ToneChannel::State ToneChannel::state() {
  const std::int64_t tick = ticksSinceAnchor(clock_.monotonic());
  dropFinished(tick);
  State result;
  for (const Entry& entry : entries_) {
    if (entry.startTick > tick) {
      ++result.queuedTones;
    } else {
      result.remainingPeriods = static_cast<std::uint32_t>(entry.endTick() - tick);
    }
  }
  result.sounding = !entries_.empty();
  return result;
}

bool ToneChannel::toneSounding() {
  // With nothing queued there is no need to read the clock (the bell asks
  // once for every refused batch of a paste).
  return !entries_.empty() && state().sounding;
}

void ToneChannel::waitWhileSounding() {
  while (toneSounding()) {
    clock_.sleepFor(timeOfTick(entries_.back().endTick()) - clock_.monotonic());
  }
}

void ToneChannel::stopTone() {
  entries_.clear();
  speaker_.stop();
}

void ToneChannel::playTone(std::int16_t frequencyHz, Number durationTicks, SourceLocation where) {
  // 1. Every negative duration, negative zero included.
  if (std::signbit(durationTicks)) raiseError(errors::illegalFunctionCall, where);
  // 2. Zero silences whatever sounds or waits.
  if (durationTicks == 0) {
    stopTone();
    return;
  }
  // 3. The rounded duration serves only these checks.
  constexpr std::uint64_t twoTo31 = std::uint64_t{1} << 31;
  const std::uint64_t rounded = nearestWhole(durationTicks, twoTo31, where);
  if (rounded >= twoTo31) raiseError(errors::overflow, where);
  if (rounded > 65535) raiseError(errors::illegalFunctionCall, where);
  // 4. L = 22 x d in single precision, rounded to nearest, ties to even.
  const Number product = multiply(Number{22}, durationTicks, where);
  const auto lengthL = static_cast<std::uint32_t>(nearestWhole(product, 65535, where));
  // 5. Too short to sound: nothing at all happens.
  if (lengthL == 0) return;
  // 6. Wait for the tone before: until (queued tones | remaining periods) < 2.
  for (;;) {
    const State now = state();
    if ((now.queuedTones | now.remainingPeriods) < 2) break;
    // The earliest tick at which the condition can hold: the last period of
    // the entry before the last one, or of the last one when it is alone.
    const Entry& target = entries_.size() >= 2 ? entries_[entries_.size() - 2] : entries_.back();
    clock_.sleepFor(std::max(timeOfTick(target.endTick() - 1) - clock_.monotonic(),
                             std::chrono::nanoseconds(0)));
  }
  // 7. The entry: length P = L + floor(L / 2), and the divisor.
  const auto periods = std::min<std::uint32_t>(lengthL + lengthL / 2, 65535);
  std::uint16_t divisor = 0;
  if (frequencyHz >= 37) {
    divisor = static_cast<std::uint16_t>(Speaker::timerInputHz / frequencyHz);
  } else if (frequencyHz == 0) {
    divisor = 18;  // floor(1,193,180 / 65,535): far above hearing, a silent interval
  } else {
    raiseError(errors::illegalFunctionCall, where);
  }
  // 8 and 9. Append and start playback, or follow the last entry without a
  // gap (the ring cannot be full after the wait above).
  const bool follows = !entries_.empty();
  if (follows) {
    entries_.push_back(Entry{entries_.back().endTick(), periods});
  } else {
    anchor_ = clock_.monotonic();
    entries_.push_back(Entry{0, periods});
  }
  // The wait above leaves at most two entries behind the one sounding.
  BRAINTEASERS_ASSERT(entries_.size() <= 3);
  speaker_.play(divisor, periods, timeOfTick(entries_.back().startTick), follows);
}

}  // namespace console
