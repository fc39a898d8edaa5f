// The speaker on ALSA's default device.
//
// One audio thread does every ALSA call: it opens the device (non-blocking,
// so that a full buffer never holds it; the open itself may still hang on a
// sound server that never answers, which is why it is not on the program's
// path), and then plays the tones that play() hands it. The program only
// ever takes a mutex for a moment: play() and stop() return at once.
//
// Sound: a square wave of 1,193,180 / divisor Hz at 48,000 frames a second,
// mono, 16 bits. Each sample is the wave averaged over the sample's span (a
// box filter), which keeps the edges where they belong between samples and
// takes the worst of the aliasing away. Divisors whose pitch lies above
// 20 kHz, the top of hearing (divisor 59 and below, which includes the
// 66 kHz "silent" tone of frequency 0), play silence for their length: at
// 48 kHz they could only be heard as aliases.
//
// Timing: tones follow each other inside a burst, which starts when the
// device is idle and a tone comes, and ends when the last tone has been
// played out. Tone boundaries are counted in timer cycles from the start of
// the burst (a tone period is 2,048 cycles of 1,193,180 Hz) and only then
// turned into frames, so lengths do not drift however many tones follow each
// other, and the wave's phase runs on from one tone into the next. The
// device starts as soon as the first period of samples is written; the
// thread keeps three to four periods queued and sleeps in between. After the
// last tone it writes nothing more (no silence that a following tone would
// have to wait behind) and waits for the device to play out, then stops it
// and sleeps until the next tone. The device stays open for the whole run,
// so that a tone starts within milliseconds.
//
// Without a device, or when the open fails, play() does nothing; while the
// open hangs, tones that would have ended by now are dropped, and the ones
// that remain are played when (if ever) the device opens.

#include "platform/alsa_speaker.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/terminal_signals.h"

namespace platform {
namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

constexpr std::int64_t timerInputHz = 1'193'180;
constexpr std::int64_t cyclesPerTonePeriod = 2'048;
constexpr unsigned wantedRate = 48'000;
constexpr snd_pcm_uframes_t wantedPeriodFrames = 1'024;
constexpr unsigned wantedPeriods = 4;
constexpr std::int64_t highestAudibleHz = 20'000;
constexpr double amplitude = 8'192;  // a quarter of full scale
// How long the thread waits for the device to take samples before it gives
// a burst up.
constexpr int writeAttempts = 20;
constexpr int writeWaitMilliseconds = 10;
// How long the end of the run waits for the audio thread.
constexpr std::chrono::milliseconds threadEndWait{200};

// ALSA prints on stderr unless told otherwise; the terminal is the screen.
void silentErrorHandler(const char*, int, const char*, int, const char*, ...) {}

struct Tone {
  std::uint16_t divisor;
  std::uint32_t periods;
  SteadyTime askedAt;

  SteadyTime latestEnd() const {
    return askedAt + std::chrono::nanoseconds(static_cast<std::int64_t>(periods) *
                                              cyclesPerTonePeriod * 1'000'000'000 / timerInputHz);
  }
};

// Drops the tones at the front that would have ended by now had they
// started when they were asked for.
void dropStale(std::deque<Tone>& tones, SteadyTime now) {
  while (!tones.empty() && tones.front().latestEnd() <= now) tones.pop_front();
}

// The samples of a burst of tones.
class SquareWave {
 public:
  explicit SquareWave(unsigned rate) : rate_(rate) {}

  void beginBurst() {
    cyclesAtEnd_ = 0;
    framesWritten_ = 0;
    framesLeft_ = 0;
  }
  // The tone follows the one before without a gap.
  void follow(const Tone& tone) {
    cyclesAtEnd_ += static_cast<std::int64_t>(tone.periods) * cyclesPerTonePeriod;
    framesLeft_ = cyclesAtEnd_ * rate_ / timerInputHz - framesWritten_;
    silent_ = tone.divisor * highestAudibleHz < timerInputHz;
    if (!silent_) {
      cyclesPerFrame_ = static_cast<double>(timerInputHz) / (tone.divisor * static_cast<double>(rate_));
    }
  }
  std::int64_t framesLeft() const { return framesLeft_; }

  void fill(std::int16_t* samples, std::int64_t frames) {
    for (std::int64_t i = 0; i < frames; ++i) {
      if (silent_) {
        samples[i] = 0;
        continue;
      }
      const double next = phase_ + cyclesPerFrame_;
      const double mean = (rise(next) - rise(phase_)) / cyclesPerFrame_;
      samples[i] = static_cast<std::int16_t>(std::lround(amplitude * mean));
      phase_ = next - std::floor(next);
    }
    framesWritten_ += frames;
    framesLeft_ -= frames;
  }

 private:
  // The integral of the wave (+1 for the first half of each cycle, -1 for
  // the second) from phase 0 to the phase given in cycles.
  static double rise(double phase) {
    const double inCycle = phase - std::floor(phase);
    return inCycle < 0.5 ? inCycle : 1 - inCycle;
  }

  std::int64_t rate_;
  std::int64_t cyclesAtEnd_ = 0;
  std::int64_t framesWritten_ = 0;
  std::int64_t framesLeft_ = 0;
  bool silent_ = true;
  double cyclesPerFrame_ = 0;
  double phase_ = 0;  // in cycles, 0 to 1
};

// The open playback device.
class Device {
 public:
  static std::optional<Device> open() {
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
      return std::nullopt;
    }
    Device device(pcm);
    if (!device.configure()) return std::nullopt;
    return device;
  }

  Device(Device&& other) noexcept
      : pcm_(std::exchange(other.pcm_, nullptr)),
        rate_(other.rate_),
        periodFrames_(other.periodFrames_) {}
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  Device& operator=(Device&&) = delete;
  ~Device() {
    if (pcm_ != nullptr) snd_pcm_close(pcm_);
  }

  unsigned rate() const { return rate_; }
  std::int64_t periodFrames() const { return periodFrames_; }

  // Writes the next period's worth of the wave when there is room for it.
  // Returns how long to wait before there is room again, or nothing when
  // the device does not take samples any more.
  std::optional<std::chrono::nanoseconds> topUp(SquareWave& wave, std::vector<std::int16_t>& samples) {
    snd_pcm_sframes_t room = snd_pcm_avail(pcm_);
    if (room < 0) {
      // An underrun (or a suspend): prepare again; the next write restarts.
      if (snd_pcm_recover(pcm_, static_cast<int>(room), 1) < 0) return std::nullopt;
      room = snd_pcm_avail(pcm_);
      if (room < 0) return std::nullopt;
    }
    if (room < periodFrames_) return timeOf(periodFrames_ - room);
    const std::int64_t frames = std::min<std::int64_t>(periodFrames_, wave.framesLeft());
    wave.fill(samples.data(), frames);
    if (!write(samples.data(), frames)) return std::nullopt;
    const std::int64_t roomLeft = room - frames;
    return roomLeft >= periodFrames_ ? std::chrono::nanoseconds(0)
                                     : timeOf(periodFrames_ - roomLeft);
  }

  // How long what has been written still plays, or nothing once it has
  // played out.
  std::optional<std::chrono::nanoseconds> timeToPlayOut() {
    if (snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING) return std::nullopt;
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm_, &delay) < 0 || delay <= 0) return std::nullopt;
    return std::min(timeOf(delay), timeOf(periodFrames_));
  }

  // Cuts off whatever is queued and makes the device ready to start again.
  void stop() {
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
  }

 private:
  explicit Device(snd_pcm_t* pcm) : pcm_(pcm) {}

  bool configure() {
    snd_pcm_hw_params_t* hardware = nullptr;
    snd_pcm_hw_params_alloca(&hardware);
    snd_pcm_uframes_t period = wantedPeriodFrames;
    snd_pcm_uframes_t buffer = wantedPeriodFrames * wantedPeriods;
    rate_ = wantedRate;
    if (snd_pcm_hw_params_any(pcm_, hardware) < 0 ||
        snd_pcm_hw_params_set_access(pcm_, hardware, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(pcm_, hardware, SND_PCM_FORMAT_S16) < 0 ||
        snd_pcm_hw_params_set_channels(pcm_, hardware, 1) < 0 ||
        snd_pcm_hw_params_set_rate_resample(pcm_, hardware, 1) < 0 ||
        snd_pcm_hw_params_set_rate_near(pcm_, hardware, &rate_, nullptr) < 0 ||
        snd_pcm_hw_params_set_period_size_near(pcm_, hardware, &period, nullptr) < 0 ||
        snd_pcm_hw_params_set_buffer_size_near(pcm_, hardware, &buffer) < 0 ||
        snd_pcm_hw_params(pcm_, hardware) < 0 ||
        snd_pcm_hw_params_get_period_size(hardware, &period, nullptr) < 0 ||
        snd_pcm_hw_params_get_buffer_size(hardware, &buffer) < 0 || rate_ == 0 || period == 0) {
      return false;
    }
    periodFrames_ = static_cast<std::int64_t>(period);
    snd_pcm_sw_params_t* software = nullptr;
    snd_pcm_sw_params_alloca(&software);
    snd_pcm_uframes_t boundary = 0;
    // Playback starts with the first write; what has been played is filled
    // with silence, so that a device that runs dry after the last tone
    // plays nothing old.
    return snd_pcm_sw_params_current(pcm_, software) >= 0 &&
           snd_pcm_sw_params_get_boundary(software, &boundary) >= 0 &&
           snd_pcm_sw_params_set_start_threshold(pcm_, software, 1) >= 0 &&
           snd_pcm_sw_params_set_avail_min(pcm_, software, period) >= 0 &&
           snd_pcm_sw_params_set_silence_threshold(pcm_, software, 0) >= 0 &&
           snd_pcm_sw_params_set_silence_size(pcm_, software, boundary) >= 0 &&
           snd_pcm_sw_params(pcm_, software) >= 0 && snd_pcm_prepare(pcm_) >= 0;
  }

  bool write(const std::int16_t* samples, std::int64_t frames) {
    int attempts = 0;
    while (frames > 0) {
      const snd_pcm_sframes_t written =
          snd_pcm_writei(pcm_, samples, static_cast<snd_pcm_uframes_t>(frames));
      if (written == -EAGAIN) {
        if (++attempts > writeAttempts) return false;
        snd_pcm_wait(pcm_, writeWaitMilliseconds);
      } else if (written < 0) {
        if (snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) return false;
      } else {
        samples += written;
        frames -= written;
      }
    }
    return true;
  }

  std::chrono::nanoseconds timeOf(std::int64_t frames) const {
    return std::chrono::nanoseconds(frames * 1'000'000'000 / rate_);
  }

  snd_pcm_t* pcm_;
  unsigned rate_ = 0;
  std::int64_t periodFrames_ = 0;
};

enum class DeviceState { opening, open, absent };

}  // namespace

// Everything the audio thread touches, kept alive by the thread itself so
// that a thread left running at the end of the run never touches freed
// memory.
struct AlsaSpeaker::Shared {
  std::mutex mutex;
  std::condition_variable wake;      // tones, stop or quit for the thread
  std::condition_variable finished;  // the thread has ended
  std::deque<Tone> tones;            // asked for, not yet taken by the thread
  std::uint64_t stops = 0;           // every stop() counts one
  DeviceState deviceState = DeviceState::opening;
  bool quit = false;
  bool threadEnded = false;
  std::thread thread;

  void run();
  void serve(Device& device);
  void playBurst(Device& device, SquareWave& wave, std::vector<std::int16_t>& samples,
                 std::unique_lock<std::mutex>& lock);
};

void AlsaSpeaker::Shared::run() {
  holdTerminalSignalsOnThisThread();
  // Before any other ALSA call.
  snd_lib_error_set_handler(silentErrorHandler);
  std::optional<Device> opened = Device::open();
  {
    const std::lock_guard lock(mutex);
    deviceState = opened ? DeviceState::open : DeviceState::absent;
    if (!opened) tones.clear();
  }
  if (opened) serve(*opened);
  opened.reset();
  {
    const std::lock_guard lock(mutex);
    threadEnded = true;
  }
  finished.notify_all();
}

void AlsaSpeaker::Shared::serve(Device& device) {
  SquareWave wave(device.rate());
  std::vector<std::int16_t> samples(static_cast<std::size_t>(device.periodFrames()));
  std::unique_lock lock(mutex);
  for (;;) {
    wake.wait(lock, [this] { return quit || !tones.empty(); });
    if (quit) return;
    dropStale(tones, std::chrono::steady_clock::now());
    if (!tones.empty()) playBurst(device, wave, samples, lock);
  }
}

void AlsaSpeaker::Shared::playBurst(Device& device, SquareWave& wave,
                                    std::vector<std::int16_t>& samples,
                                    std::unique_lock<std::mutex>& lock) {
  const std::uint64_t stopsAtStart = stops;
  const auto cutOff = [&] { return quit || stops != stopsAtStart; };
  wave.beginBurst();
  for (;;) {
    if (cutOff()) break;
    if (wave.framesLeft() == 0 && !tones.empty()) {
      wave.follow(tones.front());
      tones.pop_front();
    }
    const bool writing = wave.framesLeft() > 0;
    lock.unlock();
    const std::optional<std::chrono::nanoseconds> wait =
        writing ? device.topUp(wave, samples) : device.timeToPlayOut();
    lock.lock();
    if (!wait) break;
    // While playing out, a tone that comes follows the last one at once.
    wake.wait_for(lock, *wait, [&] { return cutOff() || (!writing && !tones.empty()); });
  }
  lock.unlock();
  device.stop();
  lock.lock();
}

AlsaSpeaker::AlsaSpeaker() : shared_(std::make_shared<Shared>()) {
  // The thread holds its own share of the state.
  shared_->thread = std::thread([shared = shared_] { shared->run(); });
}

AlsaSpeaker::~AlsaSpeaker() {
  std::unique_lock lock(shared_->mutex);
  shared_->quit = true;
  shared_->tones.clear();
  shared_->wake.notify_all();
  const bool ended =
      shared_->finished.wait_for(lock, threadEndWait, [this] { return shared_->threadEnded; });
  lock.unlock();
  if (ended) {
    shared_->thread.join();
  } else {
    shared_->thread.detach();
  }
}

void AlsaSpeaker::play(std::uint16_t divisor, std::uint32_t periods) {
  const SteadyTime now = std::chrono::steady_clock::now();
  {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->deviceState == DeviceState::absent) return;
    if (shared_->deviceState == DeviceState::opening) dropStale(shared_->tones, now);
    shared_->tones.push_back(Tone{divisor, periods, now});
  }
  shared_->wake.notify_all();
}

void AlsaSpeaker::stop() {
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->tones.clear();
    ++shared_->stops;
  }
  shared_->wake.notify_all();
}

}  // namespace platform
