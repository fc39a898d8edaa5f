// The tone channel: the arithmetic that turns a frequency and a duration in
// clock ticks into a divisor and a length in tone periods, the checks and
// their order, the wait for the tone before, and the schedule that makes
// tones follow each other without a gap. Time comes from the fake clock,
// which moves only when the channel sleeps or the test advances it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

#include "console/run_error.h"
#include "fakes.h"

namespace {

using namespace std::chrono_literals;
using console::Number;
using Tone = fakes::Speaker::Tone;

// When the k-th tone period after the start of playback begins: a period
// is 2,048 cycles of the 1,193,180 Hz timer input.
std::chrono::nanoseconds startOfPeriod(std::int64_t k) {
  return std::chrono::nanoseconds((k * 2048 * 1'000'000'000 + 1'193'179) / 1'193'180);
}

// The run-time error a call raises, if any.
std::optional<std::uint16_t> errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const console::RunError& error) {
    return error.id();
  }
  return std::nullopt;
}

class ToneChannelTest : public ::testing::Test {
 protected:
  // Moves the fake clock to the start of the k-th period of the playback
  // that started at time 0.
  void advanceToPeriod(std::int64_t k) {
    rig.clock.advance(startOfPeriod(k) - rig.clock.monotonic());
  }
  console::ToneChannel::State state() { return rig.tones.state(); }

  fakes::Rig rig;
};

TEST_F(ToneChannelTest, MenuTonesStartAtOnceAndLast297Periods) {
  struct Case {
    std::int16_t frequencyHz;
    std::uint16_t divisor;
  };
  constexpr Case cases[] = {{200, 5965}, {400, 2982}, {600, 1988}, {800, 1491}};
  for (const Case& c : cases) {
    fakes::Rig fresh;
    fresh.tones.playTone(c.frequencyHz, 9);
    EXPECT_EQ(fresh.speaker.tones, (std::vector<Tone>{{c.divisor, 297}})) << c.frequencyHz << " Hz";
    EXPECT_EQ(fresh.clock.sleeps, 0) << c.frequencyHz << " Hz: playTone returns at once";
    const auto started = fresh.tones.state();
    EXPECT_TRUE(started.sounding) << c.frequencyHz << " Hz";
    EXPECT_EQ(started.remainingPeriods, 297u) << c.frequencyHz << " Hz";
    EXPECT_EQ(started.queuedTones, 0u) << c.frequencyHz << " Hz";

    fresh.clock.advance(startOfPeriod(296));
    EXPECT_EQ(fresh.tones.state().remainingPeriods, 1u) << c.frequencyHz << " Hz: the last period";
    fresh.clock.advance(startOfPeriod(297) - startOfPeriod(296));
    EXPECT_FALSE(fresh.tones.toneSounding()) << c.frequencyHz << " Hz: over after 297 periods";
  }
}

TEST_F(ToneChannelTest, DurationBecomesLengthInTonePeriods) {
  // P = L + floor(L / 2) with L = 22 x d rounded to nearest, ties to even,
  // L and P capped at 65535; L = 0 plays nothing.
  struct Case {
    Number durationTicks;
    std::optional<std::uint32_t> periods;
  };
  // clang-format off
  const Case cases[] = {
      {9, 297},
      {1, 33},
      {0.25f, 9},      // 22 x 0.25 = 5.5, to even: L = 6
      {0.75f, 24},     // 16.5 to even: L = 16
      {0.023f, 1},     // L = 1, P = 1
      {0.0227f, {}},   // L rounds to 0
      {0.02f, {}},
      {1985, 65505},
      {1986, 65535},   // P = 65538, capped
      {65535, 65535},  // L = 1441770, capped
      {65535.49f, 65535},
  };
  // clang-format on
  for (const Case& c : cases) {
    fakes::Rig fresh;
    fresh.tones.playTone(200, c.durationTicks);
    if (c.periods) {
      EXPECT_EQ(fresh.speaker.tones, (std::vector<Tone>{{5965, *c.periods}})) << c.durationTicks;
      EXPECT_EQ(fresh.tones.state().remainingPeriods, *c.periods) << c.durationTicks;
    } else {
      EXPECT_TRUE(fresh.speaker.tones.empty()) << c.durationTicks;
      EXPECT_FALSE(fresh.tones.toneSounding()) << c.durationTicks;
    }
  }
}

TEST_F(ToneChannelTest, BadDurationsRaiseBeforeAnyWaitAndLeaveTheToneSounding) {
  struct Case {
    Number durationTicks;
    std::uint16_t error;
  };
  const Case cases[] = {
      {-1, console::errors::illegalFunctionCall},
      {-0.0f, console::errors::illegalFunctionCall},     // the sign bit decides
      {-1E10f, console::errors::illegalFunctionCall},    // the sign before the size
      {65535.5f, console::errors::illegalFunctionCall},  // rounds to even, 65536
      {65536, console::errors::illegalFunctionCall},
      {2147483520.0f, console::errors::illegalFunctionCall},  // the last single below 2^31
      {2147483648.0f, console::errors::overflow},
      {1E10f, console::errors::overflow},
      {std::numeric_limits<Number>::max(), console::errors::overflow},
  };
  rig.tones.playTone(200, 9);
  for (const Case& c : cases) {
    EXPECT_EQ(errorOf([&] { rig.tones.playTone(400, c.durationTicks); }), c.error)
        << c.durationTicks;
    EXPECT_EQ(rig.clock.sleeps, 0) << c.durationTicks << ": raised before waiting";
  }
  EXPECT_EQ(rig.speaker.tones.size(), 1u);
  EXPECT_EQ(state().remainingPeriods, 297u);
}

TEST_F(ToneChannelTest, FrequencyBecomesDivisor) {
  struct Case {
    std::int16_t frequencyHz;
    std::optional<std::uint16_t> divisor;  // nothing: "Illegal function call"
  };
  // clang-format off
  constexpr Case cases[] = {
      {0, 18},  // far above hearing: a silent interval of full length
      {37, 32248},
      {32767, 36},
      {36, {}},
      {1, {}},
      {-1, {}},
      {-32768, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    fakes::Rig fresh;
    const auto error = errorOf([&] { fresh.tones.playTone(c.frequencyHz, 9); });
    if (c.divisor) {
      EXPECT_EQ(error, std::nullopt) << c.frequencyHz << " Hz";
      EXPECT_EQ(fresh.speaker.tones, (std::vector<Tone>{{*c.divisor, 297}}))
          << c.frequencyHz << " Hz";
    } else {
      EXPECT_EQ(error, console::errors::illegalFunctionCall) << c.frequencyHz << " Hz";
      EXPECT_TRUE(fresh.speaker.tones.empty()) << c.frequencyHz << " Hz";
      EXPECT_FALSE(fresh.tones.toneSounding()) << c.frequencyHz << " Hz";
    }
  }
}

TEST_F(ToneChannelTest, BadFrequencyRaisesOnlyAfterWaitingForTheToneBefore) {
  rig.tones.playTone(200, 9);
  EXPECT_EQ(errorOf([&] { rig.tones.playTone(36, 9); }), console::errors::illegalFunctionCall);
  EXPECT_GE(rig.clock.monotonic(), startOfPeriod(296)) << "waited for the last period";
  EXPECT_LT(rig.clock.monotonic(), startOfPeriod(297));
  EXPECT_EQ(rig.speaker.tones.size(), 1u) << "nothing queued";
  EXPECT_EQ(state().queuedTones, 0u);
  EXPECT_EQ(state().remainingPeriods, 1u);
}

TEST_F(ToneChannelTest, SecondToneWaitsForTheLastPeriodThenFollowsWithoutGap) {
  rig.tones.playTone(200, 9);
  rig.tones.playTone(400, 9);
  EXPECT_GE(rig.clock.monotonic(), startOfPeriod(296));
  EXPECT_LT(rig.clock.monotonic(), startOfPeriod(297)) << "returns within the last period";
  EXPECT_LE(rig.clock.sleeps, 2) << "waits by sleeping to the last period, not by polling";
  EXPECT_EQ(rig.speaker.tones, (std::vector<Tone>{{5965, 297}, {2982, 297}}));
  EXPECT_EQ(state().queuedTones, 1u);
  EXPECT_EQ(state().remainingPeriods, 1u);

  advanceToPeriod(297);
  EXPECT_EQ(state().queuedTones, 0u) << "the second tone starts on the first one's last tick";
  EXPECT_EQ(state().remainingPeriods, 297u);
  advanceToPeriod(593);
  EXPECT_TRUE(rig.tones.toneSounding());
  advanceToPeriod(594);
  EXPECT_FALSE(rig.tones.toneSounding());
}

// The speaker plays each tone from the start the channel decided: a tone
// that follows starts on the tick the one before ends, a tone after silence
// (or after a stop) when it is played.
TEST_F(ToneChannelTest, HandsTheSpeakerEachTonesStartOnItsClock) {
  using Start = fakes::Speaker::Start;
  rig.clock.advance(5s);
  const auto anchor = rig.clock.monotonic();
  rig.tones.playTone(200, 9);
  rig.tones.playTone(400, 9);
  rig.clock.advance(startOfPeriod(2 * 297) + 7ms);
  rig.tones.playTone(600, 1);
  const auto afresh = rig.clock.monotonic();
  rig.tones.stopTone();
  rig.tones.playTone(800, 9);
  EXPECT_EQ(
      rig.speaker.starts,
      (std::vector<Start>{
          {anchor, false}, {anchor + startOfPeriod(297), true}, {afresh, false}, {afresh, false}}));
}

TEST_F(ToneChannelTest, WaitEndsWhenQueuedToneCountOrRemainingPeriodsIsBelowTwo) {
  // With one tone waiting and the one sounding in its last period, the
  // count and the periods are both 1, so a third tone queues at once; a
  // fourth then waits until the second tone's last period.
  rig.tones.playTone(200, 9);
  rig.tones.playTone(400, 9);
  const auto afterSecond = rig.clock.monotonic();
  rig.tones.playTone(600, 9);
  EXPECT_EQ(rig.clock.monotonic(), afterSecond) << "the third tone did not wait";
  EXPECT_EQ(state().queuedTones, 2u);

  rig.tones.playTone(800, 9);
  EXPECT_GE(rig.clock.monotonic(), startOfPeriod(297 + 296));
  EXPECT_LT(rig.clock.monotonic(), startOfPeriod(297 + 297));
  EXPECT_EQ(state().queuedTones, 2u);
  EXPECT_EQ(rig.speaker.tones.size(), 4u);
  advanceToPeriod(4 * 297 - 1);
  EXPECT_TRUE(rig.tones.toneSounding());
  advanceToPeriod(4 * 297);
  EXPECT_FALSE(rig.tones.toneSounding()) << "four tones, back to back";
}

TEST_F(ToneChannelTest, ToneAfterTheLastHasEndedStartsAfreshWithoutWaiting) {
  rig.tones.playTone(200, 9);
  advanceToPeriod(297);
  const int sleeps = rig.clock.sleeps;
  rig.tones.playTone(400, 1);
  EXPECT_EQ(rig.clock.sleeps, sleeps);
  EXPECT_EQ(state().remainingPeriods, 33u);
  EXPECT_EQ(state().queuedTones, 0u);
}

TEST_F(ToneChannelTest, ZeroDurationSilencesWhatSoundsAndWaits) {
  rig.tones.playTone(200, 9);
  rig.tones.playTone(400, 9);
  const int stops = rig.speaker.stops;
  rig.tones.playTone(600, 0);
  EXPECT_FALSE(rig.tones.toneSounding());
  EXPECT_EQ(state().queuedTones, 0u);
  EXPECT_EQ(state().remainingPeriods, 0u);
  EXPECT_EQ(rig.speaker.stops, stops + 1);
  EXPECT_EQ(rig.speaker.tones.size(), 2u) << "the silencing call queues nothing";
}

TEST_F(ToneChannelTest, TooShortDurationLeavesTheSoundingToneAlone) {
  rig.tones.playTone(200, 9);
  advanceToPeriod(100);
  rig.tones.playTone(400, 0.02f);
  EXPECT_EQ(rig.speaker.tones.size(), 1u);
  EXPECT_EQ(rig.speaker.stops, 0);
  EXPECT_EQ(state().remainingPeriods, 197u);
  EXPECT_EQ(rig.clock.sleeps, 0) << "not even the wait for the tone before";
}

TEST_F(ToneChannelTest, StopToneDropsEverythingAndTheNextToneStartsAfresh) {
  rig.tones.playTone(200, 9);
  rig.tones.playTone(400, 9);
  rig.tones.stopTone();
  EXPECT_FALSE(rig.tones.toneSounding());
  EXPECT_EQ(state().queuedTones, 0u);
  EXPECT_EQ(rig.speaker.stops, 1);

  const int sleeps = rig.clock.sleeps;
  rig.tones.playTone(600, 9);
  EXPECT_EQ(rig.clock.sleeps, sleeps) << "nothing left to wait for";
  EXPECT_EQ(state().remainingPeriods, 297u);

  rig.tones.stopTone();
  rig.tones.stopTone();
  EXPECT_FALSE(rig.tones.toneSounding()) << "stopping an idle channel is harmless";
}

}  // namespace
