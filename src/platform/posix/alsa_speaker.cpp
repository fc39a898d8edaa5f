// The speaker on ALSA's default device.
//
// One audio thread does every ALSA call. It starts with the first tone: it
// loads the sound library (a run without tones never loads it), opens the
// device (non-blocking, so that a full buffer never holds it; the open
// itself may still hang on a sound server that never answers, which is why
// it is not on the program's path), and then plays the tones that play()
// hands it. The program only ever takes a mutex for a moment: play() and
// stop() return at once.
//
// Timing: each tone starts when the program's tone channel says, on the
// channel's clock, which the speaker reads too (from the audio thread: the
// system clock's monotonic time is the steady clock, safe on any thread).
// The schedule (tone_schedule.h) puts every frame at its time and skips the
// frames that would be heard late, so a tone may start late but never ends
// after the program's. When the next frame written will be heard is the
// clock's time now and what the device still has to play (snd_pcm_delay). The
// buffer is small, three periods of 256 frames (16 ms at 48 kHz), so that a
// sound server behind the device adds little. The device starts as soon as
// the first period is written; the thread keeps two to three periods queued
// and sleeps in between. After the last tone it writes nothing more (no
// silence that a following tone would have to wait behind) and waits for
// the device to play out, then stops it and sleeps until the next tone. The
// device stays open for the rest of the run.
//
// Without the library or a device, play() does nothing; while the device
// is being opened (or the open hangs), tones that have ended by now are
// dropped, and what is left of the others is played once the device opens.

#include "platform/posix/alsa_speaker.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "console/device_speaker.h"
#include "console/tone_schedule.h"
#include "platform/posix/alsa_library.h"
#include "platform/posix/terminal_signals.h"

namespace platform::posix {
namespace {

constexpr unsigned wantedRate = 48'000;
constexpr snd_pcm_uframes_t wantedPeriodFrames = 256;
constexpr unsigned wantedPeriods = 3;
// How long the thread waits for the device to take samples before it gives
// a run of tones up.
constexpr int writeAttempts = 20;
constexpr int writeWaitMilliseconds = 10;

// The library keeps the configuration it read to open the device (every
// file of it, parsed) for devices opened later; the speaker opens one
// device once, so the memory goes back now, to the system too.
void releaseConfiguration(const AlsaLibrary& alsa) {
  alsa.snd_config_update_free_global();
  ::malloc_trim(0);
}

// The open playback device.
class Device {
 public:
  static std::optional<Device> open(const AlsaLibrary& alsa, const char* name) {
    snd_pcm_t* pcm = nullptr;
    if (alsa.snd_pcm_open(&pcm, name, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
      return std::nullopt;
    }
    Device device(alsa, pcm);
    if (!device.configure()) return std::nullopt;
    return device;
  }

  Device(Device&& other) noexcept
      : alsa_(other.alsa_), pcm_(std::exchange(other.pcm_, nullptr)), buffer_(other.buffer_) {}
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  Device& operator=(Device&&) = delete;
  ~Device() {
    if (pcm_ != nullptr) alsa_->snd_pcm_close(pcm_);
  }

  const AlsaBuffer& buffer() const { return buffer_; }

  // Writes the next period's worth of the tones when there is room for it
  // within three periods (a device may grant a longer buffer than asked
  // for, as a mixer shared by several programs does; the rest of it stays
  // empty). Returns how long to wait before there is room again, or nothing
  // when the device does not take samples any more.
  std::optional<std::chrono::nanoseconds> topUp(console::ToneSchedule& schedule,
                                                std::vector<std::int16_t>& samples,
                                                console::Clock& clock) {
    snd_pcm_sframes_t available = alsa_->snd_pcm_avail(pcm_);
    if (available < 0) {
      // An underrun (or a suspend): prepare again; the next write restarts,
      // and the schedule skips what the gap took.
      if (alsa_->snd_pcm_recover(pcm_, static_cast<int>(available), 1) < 0) return std::nullopt;
      available = alsa_->snd_pcm_avail(pcm_);
      if (available < 0) return std::nullopt;
    }
    const std::int64_t period = buffer_.periodFrames;
    const std::int64_t unused =
        buffer_.bufferFrames - std::min(buffer_.bufferFrames, std::int64_t{wantedPeriods} * period);
    const std::int64_t room = available - unused;
    if (room < period) return timeOf(period - room);
    schedule.catchUp(nextFrameHeardAt(clock));
    const std::int64_t frames = std::min(period, schedule.framesLeft());
    if (frames == 0) return std::chrono::nanoseconds(0);  // all of it came too late
    const std::span<std::int16_t> part(samples.data(), static_cast<std::size_t>(frames));
    schedule.fill(part);
    if (!write(part)) return std::nullopt;
    const std::int64_t roomLeft = room - frames;
    return roomLeft >= period ? std::chrono::nanoseconds(0) : timeOf(period - roomLeft);
  }

  // How long what has been written still plays, or nothing once it has
  // played out.
  std::optional<std::chrono::nanoseconds> timeToPlayOut() {
    const std::int64_t queued = framesQueued();
    if (queued == 0) return std::nullopt;
    return std::min(timeOf(queued), timeOf(buffer_.periodFrames));
  }

  // Cuts off whatever is queued and makes the device ready to start again.
  void stop() {
    alsa_->snd_pcm_drop(pcm_);
    alsa_->snd_pcm_prepare(pcm_);
  }

 private:
  Device(const AlsaLibrary& alsa, snd_pcm_t* pcm) : alsa_(&alsa), pcm_(pcm) {}

  bool configure() {
    const AlsaLibrary& alsa = *alsa_;
    snd_pcm_hw_params_t* hardwareParameters = nullptr;
    if (alsa.snd_pcm_hw_params_malloc(&hardwareParameters) < 0) return false;
    const std::unique_ptr<snd_pcm_hw_params_t, decltype(alsa.snd_pcm_hw_params_free)> hardware(
        hardwareParameters, alsa.snd_pcm_hw_params_free);
    snd_pcm_uframes_t period = wantedPeriodFrames;
    snd_pcm_uframes_t buffer = wantedPeriodFrames * wantedPeriods;
    unsigned rate = wantedRate;
    if (alsa.snd_pcm_hw_params_any(pcm_, hardware.get()) < 0 ||
        alsa.snd_pcm_hw_params_set_access(pcm_, hardware.get(), SND_PCM_ACCESS_RW_INTERLEAVED) <
            0 ||
        alsa.snd_pcm_hw_params_set_format(pcm_, hardware.get(), SND_PCM_FORMAT_S16) < 0 ||
        alsa.snd_pcm_hw_params_set_channels(pcm_, hardware.get(), 1) < 0 ||
        alsa.snd_pcm_hw_params_set_rate_resample(pcm_, hardware.get(), 1) < 0 ||
        alsa.snd_pcm_hw_params_set_rate_near(pcm_, hardware.get(), &rate, nullptr) < 0 ||
        alsa.snd_pcm_hw_params_set_period_size_near(pcm_, hardware.get(), &period, nullptr) < 0 ||
        alsa.snd_pcm_hw_params_set_buffer_size_near(pcm_, hardware.get(), &buffer) < 0 ||
        alsa.snd_pcm_hw_params(pcm_, hardware.get()) < 0 ||
        alsa.snd_pcm_hw_params_get_period_size(hardware.get(), &period, nullptr) < 0 ||
        alsa.snd_pcm_hw_params_get_buffer_size(hardware.get(), &buffer) < 0 || rate == 0 ||
        period == 0) {
      return false;
    }
    buffer_ =
        AlsaBuffer{rate, static_cast<std::int64_t>(period), static_cast<std::int64_t>(buffer)};
    snd_pcm_sw_params_t* softwareParameters = nullptr;
    if (alsa.snd_pcm_sw_params_malloc(&softwareParameters) < 0) return false;
    const std::unique_ptr<snd_pcm_sw_params_t, decltype(alsa.snd_pcm_sw_params_free)> software(
        softwareParameters, alsa.snd_pcm_sw_params_free);
    snd_pcm_uframes_t boundary = 0;
    // Playback starts with the first write; what has been played is filled
    // with silence, so that a device that runs dry after the last tone
    // plays nothing old.
    return alsa.snd_pcm_sw_params_current(pcm_, software.get()) >= 0 &&
           alsa.snd_pcm_sw_params_get_boundary(software.get(), &boundary) >= 0 &&
           alsa.snd_pcm_sw_params_set_start_threshold(pcm_, software.get(), 1) >= 0 &&
           alsa.snd_pcm_sw_params_set_avail_min(pcm_, software.get(), period) >= 0 &&
           alsa.snd_pcm_sw_params_set_silence_threshold(pcm_, software.get(), 0) >= 0 &&
           alsa.snd_pcm_sw_params_set_silence_size(pcm_, software.get(), boundary) >= 0 &&
           alsa.snd_pcm_sw_params(pcm_, software.get()) >= 0 && alsa.snd_pcm_prepare(pcm_) >= 0;
  }

  // The frames written that the device has still to play, sound server and
  // hardware included; 0 when it does not play.
  std::int64_t framesQueued() {
    snd_pcm_sframes_t queued = 0;
    if (alsa_->snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING ||
        alsa_->snd_pcm_delay(pcm_, &queued) < 0) {
      return 0;
    }
    return std::max<std::int64_t>(queued, 0);
  }

  // The clock is read after the device: a frame played in between makes
  // the time a little late, never early, so nothing is heard after its
  // time.
  console::MonotonicTime nextFrameHeardAt(console::Clock& clock) {
    const std::int64_t queued = framesQueued();
    return clock.monotonic() + timeOf(queued);
  }

  bool write(std::span<const std::int16_t> samples) {
    int attempts = 0;
    while (!samples.empty()) {
      const snd_pcm_sframes_t written = alsa_->snd_pcm_writei(pcm_, samples.data(), samples.size());
      if (written == -EAGAIN) {
        if (++attempts > writeAttempts) return false;
        alsa_->snd_pcm_wait(pcm_, writeWaitMilliseconds);
      } else if (written < 0) {
        if (alsa_->snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) return false;
      } else {
        samples = samples.subspan(static_cast<std::size_t>(written));
      }
    }
    return true;
  }

  std::chrono::nanoseconds timeOf(std::int64_t frames) const {
    return std::chrono::nanoseconds(frames * 1'000'000'000 / buffer_.rateHz);
  }

  const AlsaLibrary* alsa_;
  snd_pcm_t* pcm_;
  AlsaBuffer buffer_;
};

// The device's side of the audio thread: the sound library, loaded there,
// and the device it opens.
class AlsaPlayback final : public console::AudioThread::Playback {
 public:
  bool open() override {
    holdTerminalSignalsOnThisThread();
    alsa_ = loadAlsaLibrary();
    if (!alsa_) return false;
    std::optional<Device> device = Device::open(*alsa_, "default");
    releaseConfiguration(*alsa_);
    if (!device) return false;
    device_.emplace(std::move(*device));
    return true;
  }

  void serve(console::AudioThread& thread) override {
    console::ToneSchedule schedule(device_->buffer().rateHz);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(device_->buffer().periodFrames));
    console::AudioThread::Lock lock = thread.lock();
    for (;;) {
      thread.waitForTones(lock);
      if (thread.quitting(lock)) return;
      playRun(thread, schedule, samples, lock);
    }
  }

  void close() override { device_.reset(); }

 private:
  void playRun(console::AudioThread& thread, console::ToneSchedule& schedule,
               std::vector<std::int16_t>& samples, console::AudioThread::Lock& lock) {
    const std::uint64_t stopsAtStart = thread.stops(lock);
    for (;;) {
      if (thread.quitting(lock) || thread.stops(lock) != stopsAtStart) break;
      thread.takeTones(schedule, lock);
      const bool writing = schedule.framesLeft() > 0;
      lock.unlock();
      const std::optional<std::chrono::nanoseconds> wait =
          writing ? device_->topUp(schedule, samples, thread.clock()) : device_->timeToPlayOut();
      lock.lock();
      if (!wait) break;
      // Only a wait that is one: a wait of none would still cost a system call.
      if (*wait > std::chrono::nanoseconds(0)) thread.waitForChange(lock, *wait, stopsAtStart);
    }
    schedule.clear();
    lock.unlock();
    device_->stop();
    lock.lock();
  }

  std::optional<AlsaLibrary> alsa_;
  std::optional<Device> device_;
};

}  // namespace

AlsaSpeaker::AlsaSpeaker(console::Clock& clock)
    : DeviceSpeaker(clock, std::make_unique<AlsaPlayback>()) {}

std::optional<AlsaBuffer> grantedAlsaBuffer(const char* deviceName) {
  const std::optional<AlsaLibrary> alsa = loadAlsaLibrary();
  if (!alsa) return std::nullopt;
  const std::optional<Device> device = Device::open(*alsa, deviceName);
  if (!device) return std::nullopt;
  return device->buffer();
}

}  // namespace platform::posix
