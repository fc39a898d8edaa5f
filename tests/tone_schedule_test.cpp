// The speaker's schedule: frames at the program's times, late frames
// skipped so that a tone never ends after the program's tone (the bell waits
// for that end), tones that follow joined without a gap or drift, and the
// sound of each divisor. Times are made up; nothing here waits.

#include "console/tone_schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace {

using namespace std::chrono_literals;
using console::MonotonicTime;
using console::Tone;
using console::ToneSchedule;

constexpr unsigned rateHz = 48'000;
constexpr std::int64_t timerInputHz = 1'193'180;
constexpr std::uint16_t silentDivisor = 18;
constexpr std::uint16_t divisor200Hz = 5965;
// A menu tone: 297 periods of 2,048 timer cycles, 24,469.45 frames.
constexpr std::uint32_t menuTonePeriods = 297;
constexpr std::int64_t menuToneFrames = 24'469;

const MonotonicTime start = MonotonicTime{} + 1000s;

std::int64_t framesOf(std::int64_t periods) { return periods * 2'048 * rateHz / timerInputHz; }
// When frame n of a run that starts at `start` belongs (cut to the
// nanosecond, so a hair early).
MonotonicTime timeOfFrame(std::int64_t n) {
  return start + std::chrono::nanoseconds(n * 1'000'000'000 / rateHz);
}

// The frame made next is heard when the frames left have been heard after it.
MonotonicTime endHeard(const ToneSchedule& schedule, MonotonicTime heardAt) {
  return heardAt + std::chrono::nanoseconds(schedule.framesLeft() * 1'000'000'000 / rateHz);
}

std::vector<std::int16_t> make(ToneSchedule& schedule, std::int64_t frames) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
  schedule.fill(samples);
  return samples;
}

TEST(ToneScheduleTest, LateFramesAreSkippedSoTheToneNeverEndsAfterItsTime) {
  struct Case {
    const char* context;
    std::chrono::nanoseconds late;  // when the first frame would be heard, after the tone's start
    std::int64_t framesLeft;
  };
  const Case cases[] = {
      {"on time", 0ns, menuToneFrames},
      {"early: nothing is played ahead of the tone", -5ms, menuToneFrames},
      {"a nanosecond late: a whole frame goes", 1ns, menuToneFrames - 1},
      {"one frame late", 20'833ns, menuToneFrames - 1},
      {"10 ms late, while the library loads", 10ms, menuToneFrames - 480},
      {"late by the device's buffer", 16ms, menuToneFrames - 768},
      {"after the tone's end", 600ms, 0},
  };
  const Tone tone{divisor200Hz, menuTonePeriods, start, false};
  for (const Case& c : cases) {
    ToneSchedule schedule(rateHz);
    schedule.add(tone);
    schedule.catchUp(start + c.late);
    EXPECT_EQ(schedule.framesLeft(), c.framesLeft) << c.context;
    if (c.framesLeft > 0) {
      EXPECT_LE(endHeard(schedule, std::max(start, start + c.late)), tone.endsAt()) << c.context;
    }
  }
}

TEST(ToneScheduleTest, FramesOnTimeAreNeverSkippedOrPlayedAgain) {
  ToneSchedule schedule(rateHz);
  schedule.add(Tone{divisor200Hz, menuTonePeriods, start, false});
  schedule.catchUp(start);
  make(schedule, 1'000);
  // The device reports the next frame heard on time, or early.
  schedule.catchUp(timeOfFrame(1'000));
  EXPECT_EQ(schedule.framesLeft(), menuToneFrames - 1'000);
  schedule.catchUp(start);
  EXPECT_EQ(schedule.framesLeft(), menuToneFrames - 1'000);
  // Heard 1 ms late, as a device that runs slow falls behind.
  schedule.catchUp(timeOfFrame(1'000) + 1ms);
  EXPECT_EQ(schedule.framesLeft(), menuToneFrames - 1'048);
}

TEST(ToneScheduleTest, TonesThatFollowJoinTheRunWithoutGapOrDrift) {
  // 1,000 tones of one period each (82.4 frames): cut to whole frames one
  // by one they would come out 388 frames short.
  ToneSchedule schedule(rateHz);
  Tone tone{divisor200Hz, 1, start, false};
  for (int i = 0; i < 1'000; ++i) {
    schedule.add(tone);
    tone = Tone{divisor200Hz, 1, tone.endsAt(), true};
  }
  schedule.catchUp(start);
  EXPECT_EQ(schedule.framesLeft(), framesOf(1'000));
  EXPECT_EQ(framesOf(1'000), 82'388);
}

TEST(ToneScheduleTest, AToneThatFollowsAfterTheFramesBeforeItAreMadeStillJoins) {
  // The device still plays the first tone when the second comes.
  ToneSchedule schedule(rateHz);
  const Tone first{divisor200Hz, menuTonePeriods, start, false};
  schedule.add(first);
  make(schedule, menuToneFrames);
  schedule.add(Tone{divisor200Hz, menuTonePeriods, first.endsAt(), true});
  schedule.catchUp(timeOfFrame(menuToneFrames));
  EXPECT_EQ(schedule.framesLeft(), framesOf(2 * menuTonePeriods) - menuToneFrames);
}

TEST(ToneScheduleTest, AToneThatDoesNotFollowStartsARunAtItsOwnTime) {
  ToneSchedule schedule(rateHz);
  schedule.add(Tone{divisor200Hz, menuTonePeriods, start, false});
  make(schedule, 100);  // the rest of this tone has had its time
  const MonotonicTime later = start + 3s;
  schedule.add(Tone{divisor200Hz, menuTonePeriods, later, false});
  schedule.catchUp(later);
  EXPECT_EQ(schedule.framesLeft(), menuToneFrames);
}

TEST(ToneScheduleTest, ALateStartSkipsIntoTheToneThatFollows) {
  // A silent interval of 100 periods, then a 200 Hz tone; the first frame
  // is heard 10 ms into the tone.
  ToneSchedule schedule(rateHz);
  const Tone silent{silentDivisor, 100, start, false};
  const Tone audible{divisor200Hz, menuTonePeriods, silent.endsAt(), true};
  schedule.add(silent);
  schedule.add(audible);
  schedule.catchUp(audible.startsAt + 10ms);
  // 181.64 ms from the start: frame 8,718.79, so 8,719 frames go.
  EXPECT_EQ(schedule.framesLeft(), framesOf(100 + menuTonePeriods) - 8'719);
  const std::vector<std::int16_t> samples = make(schedule, 100);
  EXPECT_TRUE(std::ranges::any_of(samples, [](std::int16_t s) { return s != 0; }))
      << "the 200 Hz tone sounds, not the silent interval";
}

TEST(ToneScheduleTest, ClearDropsEverythingAndTheNextToneStartsARun) {
  ToneSchedule schedule(rateHz);
  const Tone first{divisor200Hz, menuTonePeriods, start, false};
  schedule.add(first);
  schedule.clear();
  EXPECT_EQ(schedule.framesLeft(), 0);
  // Given as following, but nothing is left to follow.
  const MonotonicTime later = start + 10s;
  schedule.add(Tone{divisor200Hz, menuTonePeriods, later, true});
  schedule.catchUp(later);
  EXPECT_EQ(schedule.framesLeft(), menuToneFrames);
}

TEST(ToneScheduleTest, PitchesAboveHearingPlaySilenceAndOthersASquareWave) {
  struct Case {
    std::uint16_t divisor;
    bool sounds;
    int signChangesPerSecond;  // 0: not counted
  };
  constexpr Case cases[] = {
      {silentDivisor, false, 0},  // frequency 0: about 66 kHz
      {59, false, 0},             // 20,223 Hz
      {60, true, 0},              // 19,886 Hz: only an alias at 48 kHz, but heard
      {divisor200Hz, true, 400},
      {1491, true, 1'600},  // 800.25 Hz
  };
  for (const Case& c : cases) {
    ToneSchedule schedule(rateHz);
    schedule.add(Tone{c.divisor, 1'000, start, false});
    const std::vector<std::int16_t> samples = make(schedule, rateHz);
    int signChanges = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
      if ((samples[i - 1] > 0) != (samples[i] > 0)) ++signChanges;
    }
    EXPECT_EQ(std::ranges::any_of(samples, [](std::int16_t s) { return s != 0; }), c.sounds)
        << c.divisor;
    if (c.signChangesPerSecond != 0) {
      EXPECT_NEAR(signChanges, c.signChangesPerSecond, 2) << c.divisor;
      EXPECT_EQ(*std::ranges::max_element(samples), 8'192)
          << c.divisor << ": a quarter of full scale";
    }
  }
}

}  // namespace
