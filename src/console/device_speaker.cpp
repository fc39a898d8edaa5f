/*
 * Hands tones from the program's thread to an audio thread through one mutex-guarded queue. The
 * first play() starts the thread, whose run() opens the device, lets the Playback serve until it
 * is told to quit, and closes it. Each change made by play(), stop() or the destructor is followed
 * by wake(), which ends the thread's waits.
 */
#include "console/device_speaker.h"

#include <system_error>
#include <utility>

#include "console/check.h"

namespace console {
namespace {

// How long the end of the run waits for the audio thread.
constexpr std::chrono::milliseconds threadEndWait{200};

// Drops the tones at the front that have ended by now. The one left first
// then starts a run of its own, at the time it was given.
void dropEnded(std::deque<Tone>& tones, MonotonicTime now) {
  bool dropped = false;
  while (!tones.empty() && tones.front().endsAt() <= now) {
    tones.pop_front();
    dropped = true;
  }
  // Its predecessor is gone, so it can't follow on from it. With tones ending at 100 and 200 ms
  // and now at 150 ms, the second is left and loses its follows flag.
  if (dropped && !tones.empty()) tones.front().follows = false;
}

}  // namespace

bool AudioThread::quitting(const Lock& lock) const {
  BRAINTEASERS_ASSERT(holds(lock));
  return quit_;
}

std::uint64_t AudioThread::stops(const Lock& lock) const {
  BRAINTEASERS_ASSERT(holds(lock));
  return stops_;
}

void AudioThread::takeTones(ToneSchedule& schedule, const Lock& lock) {
  BRAINTEASERS_ASSERT(holds(lock));
  BRAINTEASERS_ASSERT(deviceState_ == DeviceState::open);
  for (const Tone& tone : tones_) schedule.add(tone);
  tones_.clear();
}

void AudioThread::waitForTones(Lock& lock) {
  BRAINTEASERS_ASSERT(holds(lock));
  // A stop alone doesn't end this wait, as it leaves the queue empty.
  wake_.wait(lock, [this] { return hasNews(); });
}

void AudioThread::waitForChange(Lock& lock, std::chrono::nanoseconds timeout,
                                std::uint64_t stopsSeen) {
  BRAINTEASERS_ASSERT(holds(lock));
  // Comparing counts also catches a stop made between reading stopsSeen and waiting, which a bare
  // notification would miss.
  wake_.wait_for(lock, timeout, [&] { return hasNews() || stops_ != stopsSeen; });
}

void AudioThread::run() {
  // Opened without the mutex, so play() and stop() can still take it meanwhile.
  const bool opened = playback_->open();
  {
    const std::lock_guard lock(mutex_);
    BRAINTEASERS_ASSERT(deviceState_ == DeviceState::opening);
    deviceState_ = opened ? DeviceState::open : DeviceState::absent;
    if (!opened) tones_.clear();
  }
  if (opened) playback_->serve(*this);
  playback_->close();
  {
    const std::lock_guard lock(mutex_);
    threadEnded_ = true;
  }
  finished_.notify_all();
}

DeviceSpeaker::DeviceSpeaker(Clock& clock, std::unique_ptr<AudioThread::Playback> playback)
    : shared_(std::make_shared<AudioThread>(clock, std::move(playback))) {}

DeviceSpeaker::~DeviceSpeaker() {
  AudioThread& s = *shared_;
  std::unique_lock lock(s.mutex_);
  // No thread was ever started, or starting it failed.
  if (!s.thread_.joinable()) return;
  s.quit_ = true;
  s.tones_.clear();
  // The mutex is held here, unlike in play() and stop(), so a Playback's wake() must not call
  // lock().
  wake();
  const bool ended = s.finished_.wait_for(lock, threadEndWait, [&s] { return s.threadEnded_; });
  lock.unlock();
  if (ended) {
    s.thread_.join();
  } else {
    s.thread_.detach();
  }
}

void DeviceSpeaker::play(std::uint16_t divisor, std::uint32_t periods,
                         std::chrono::nanoseconds startsAt, bool follows) {
  {
    AudioThread& s = *shared_;
    const std::lock_guard lock(s.mutex_);
    using DeviceState = AudioThread::DeviceState;
    if (s.deviceState_ == DeviceState::absent) return;
    if (s.deviceState_ != DeviceState::open) dropEnded(s.tones_, s.clock_.monotonic());
    s.tones_.push_back(Tone{divisor, periods, startsAt, follows});
    if (s.deviceState_ == DeviceState::unused) {
      BRAINTEASERS_ASSERT(!s.thread_.joinable());
      try {
        // The thread holds its own share of the state.
        s.thread_ = std::thread([shared = shared_] { shared->run(); });
        // Set after the thread starts, yet run() can't see the old state: it needs the mutex held
        // here before checking for opening.
        s.deviceState_ = DeviceState::opening;
      } catch (const std::system_error&) {
        // No thread to play on: the tones play silently.
        s.deviceState_ = DeviceState::absent;
        s.tones_.clear();
        return;
      }
    }
  }
  wake();
}

void DeviceSpeaker::stop() {
  {
    const std::lock_guard lock(shared_->mutex_);
    shared_->tones_.clear();
    ++shared_->stops_;
  }
  wake();
}

void DeviceSpeaker::wake() {
  shared_->wake_.notify_all();
  shared_->playback_->wake();
}

}  // namespace console
