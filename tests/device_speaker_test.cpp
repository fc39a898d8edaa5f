// The speaker's audio thread, against a device whose open the test holds:
// the tones that end while the device opens are dropped, and without a
// device the thread is not started again. The schedule runs at the timer's
// own rate, so that a tone period is 2,048 frames.

#include "console/device_speaker.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "fakes.h"

namespace {

// What the test and the device's side on the audio thread share.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool openMayEnd = false;
  bool deviceOpens = true;
  int opens = 0;
  bool closed = false;
  std::optional<std::int64_t> framesTaken;  // by the first take of tones

  void openNow() {
    {
      const std::lock_guard lock(mutex);
      openMayEnd = true;
    }
    changed.notify_all();
  }
  template <typename Predicate>
  void waitUntil(Predicate predicate) {
    std::unique_lock lock(mutex);
    changed.wait(lock, predicate);
  }
};

class HeldPlayback final : public console::AudioThread::Playback {
 public:
  explicit HeldPlayback(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}

  bool open() override {
    std::unique_lock lock(gate_->mutex);
    ++gate_->opens;
    gate_->changed.wait(lock, [this] { return gate_->openMayEnd; });
    return gate_->deviceOpens;
  }

  void serve(console::AudioThread& thread) override {
    console::ToneSchedule schedule(console::Speaker::timerInputHz);
    console::AudioThread::Lock lock = thread.lock();
    for (;;) {
      thread.waitForTones(lock);
      if (thread.quitting(lock)) return;
      thread.takeTones(schedule, lock);
      {
        const std::lock_guard gateLock(gate_->mutex);
        if (!gate_->framesTaken) gate_->framesTaken = schedule.framesLeft();
      }
      gate_->changed.notify_all();
    }
  }

  void close() override {
    {
      const std::lock_guard lock(gate_->mutex);
      gate_->closed = true;
    }
    gate_->changed.notify_all();
  }

 private:
  std::shared_ptr<Gate> gate_;
};

constexpr std::int64_t framesPerPeriod = console::Speaker::cyclesPerTonePeriod;

console::Tone tone(std::uint32_t periods, console::MonotonicTime startsAt, bool follows) {
  return console::Tone{1'000, periods, startsAt, follows};
}

TEST(DeviceSpeaker, TonesThatEndWhileTheDeviceOpensAreDroppedAndTheRestPlayed) {
  fakes::Clock clock;
  const auto gate = std::make_shared<Gate>();
  console::DeviceSpeaker speaker(clock, std::make_unique<HeldPlayback>(gate));
  const console::Tone first = tone(10, clock.monotonic(), false);
  const console::Tone second = tone(10, first.endsAt(), true);
  const console::Tone third = tone(5, second.endsAt(), true);
  speaker.play(first.divisor, first.periods, first.startsAt, first.follows);
  speaker.play(second.divisor, second.periods, second.startsAt, second.follows);
  // The first has ended by the time the third is played; the device is
  // still opening.
  clock.advance(first.endsAt() - clock.monotonic());
  speaker.play(third.divisor, third.periods, third.startsAt, third.follows);
  gate->openNow();
  gate->waitUntil([&] { return gate->framesTaken.has_value(); });
  EXPECT_EQ(*gate->framesTaken, 15 * framesPerPeriod)
      << "the second and the third tone, one run; not the first";
}

TEST(DeviceSpeaker, WithoutADeviceTheTonesPlaySilentlyAndTheDeviceIsOpenedOnce) {
  fakes::Clock clock;
  const auto gate = std::make_shared<Gate>();
  gate->deviceOpens = false;
  {
    console::DeviceSpeaker speaker(clock, std::make_unique<HeldPlayback>(gate));
    speaker.play(1'000, 10, clock.monotonic(), false);
    gate->openNow();
    gate->waitUntil([&] { return gate->closed; });
    speaker.play(1'000, 10, clock.monotonic(), false);
    speaker.stop();
    speaker.play(1'000, 10, clock.monotonic(), false);
  }
  const std::lock_guard lock(gate->mutex);
  EXPECT_EQ(gate->opens, 1);
  EXPECT_FALSE(gate->framesTaken) << "no tone is served without a device";
}

}  // namespace
