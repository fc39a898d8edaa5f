// The speaker on the default sound device, through waveOut.
//
// One audio thread (device_speaker.h) does every waveOut call. It starts
// with the first tone and opens the device (a run without tones never opens
// it), then plays the tones that play() hands it; play() and stop() only
// take a mutex for a moment and return at once.
//
// Timing: the tone channel says when each tone starts, on its clock. The
// schedule (tone_schedule.h) puts every frame at its time
// and skips the frames that would be heard late, so a tone may start late
// but never ends after the program's. When the next frame written will be
// heard comes from the frames written that the device has not played yet.
// Four blocks of 10 ms are kept queued; the device says when one is done
// (an event) and the thread fills it again. After the last tone nothing
// more is written. The device stays open for the rest of the run.
//
// Without a device (waveOutOpen fails) play() does nothing, and the tones
// keep their timing in the tone channel, silent.

#include "platform/windows/wave_out_speaker.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <span>

#include "console/device_speaker.h"
#include "console/silent_speaker.h"
#include "console/tone_schedule.h"

namespace platform::windows {
namespace {

constexpr unsigned rateHz = 48'000;
constexpr std::size_t blockFrames = 480;  // 10 ms
constexpr std::size_t blockCount = 4;
// The open device and its blocks.
class Device {
 public:
  static std::unique_ptr<Device> open() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = rateHz;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = rateHz * 2;
    const HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (done == nullptr) return nullptr;
    HWAVEOUT wave = nullptr;
    if (waveOutOpen(&wave, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done), 0,
                    CALLBACK_EVENT) != MMSYSERR_NOERROR) {
      CloseHandle(done);
      return nullptr;
    }
    return std::unique_ptr<Device>(new Device(wave, done));
  }

  ~Device() {
    waveOutReset(wave_);
    for (Block& block : blocks_) {
      if (block.prepared) waveOutUnprepareHeader(wave_, &block.header, sizeof block.header);
    }
    waveOutClose(wave_);
    CloseHandle(done_);
  }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  HANDLE doneEvent() const { return done_; }

  // Fills every block the device has done with, as far as the tones go.
  // False when the device does not take samples any more.
  bool topUp(console::ToneSchedule& schedule, console::Clock& clock) {
    for (Block& block : blocks_) {
      if (schedule.framesLeft() == 0) return true;
      if (block.queued && (block.header.dwFlags & WHDR_DONE) == 0) continue;
      block.queued = false;
      schedule.catchUp(nextFrameHeardAt(clock));
      const auto frames =
          static_cast<std::size_t>(std::min<std::int64_t>(blockFrames, schedule.framesLeft()));
      if (frames == 0) return true;  // all of it came too late
      schedule.fill(std::span(block.samples.data(), frames));
      if (block.prepared) waveOutUnprepareHeader(wave_, &block.header, sizeof block.header);
      block.header = WAVEHDR{};
      block.header.lpData = reinterpret_cast<LPSTR>(block.samples.data());
      block.header.dwBufferLength = static_cast<DWORD>(frames * sizeof(std::int16_t));
      block.prepared =
          waveOutPrepareHeader(wave_, &block.header, sizeof block.header) == MMSYSERR_NOERROR;
      if (!block.prepared ||
          waveOutWrite(wave_, &block.header, sizeof block.header) != MMSYSERR_NOERROR) {
        return false;
      }
      block.queued = true;
      framesWritten_ += static_cast<std::int64_t>(frames);
    }
    return true;
  }

  bool playing() const {
    for (const Block& block : blocks_) {
      if (block.queued && (block.header.dwFlags & WHDR_DONE) == 0) return true;
    }
    return false;
  }

  // Cuts off whatever is queued.
  void stop() {
    waveOutReset(wave_);
    for (Block& block : blocks_) block.queued = false;
    framesWritten_ = framesPlayed();
  }

 private:
  Device(HWAVEOUT wave, HANDLE done) : wave_(wave), done_(done) {}

  struct Block {
    WAVEHDR header{};
    std::array<std::int16_t, blockFrames> samples{};
    bool prepared = false;
    bool queued = false;
  };

  std::int64_t framesPlayed() {
    MMTIME position{};
    position.wType = TIME_SAMPLES;
    if (waveOutGetPosition(wave_, &position, sizeof position) != MMSYSERR_NOERROR ||
        position.wType != TIME_SAMPLES) {
      return framesWritten_;
    }
    return static_cast<std::int64_t>(position.u.sample);
  }

  // The clock is read after the device: a frame played in between makes
  // the time a little late, never early.
  console::MonotonicTime nextFrameHeardAt(console::Clock& clock) {
    const std::int64_t queued = std::max<std::int64_t>(framesWritten_ - framesPlayed(), 0);
    return clock.monotonic() + std::chrono::nanoseconds(queued * 1'000'000'000 / rateHz);
  }

  HWAVEOUT wave_;
  HANDLE done_;
  std::array<Block, blockCount> blocks_{};
  std::int64_t framesWritten_ = 0;
};

// The device's side of the audio thread: the device, and the event that
// wakes the thread while it waits for the device too.
class WaveOutPlayback final : public console::AudioThread::Playback {
 public:
  WaveOutPlayback() : wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~WaveOutPlayback() override { CloseHandle(wake_); }
  WaveOutPlayback(const WaveOutPlayback&) = delete;
  WaveOutPlayback& operator=(const WaveOutPlayback&) = delete;

  bool open() override {
    device_ = Device::open();
    return device_ != nullptr;
  }

  void serve(console::AudioThread& thread) override {
    console::ToneSchedule schedule(rateHz);
    std::uint64_t stopsSeen = 0;
    for (;;) {
      {
        const console::AudioThread::Lock lock = thread.lock();
        if (thread.quitting(lock)) return;
        if (thread.stops(lock) != stopsSeen) {
          stopsSeen = thread.stops(lock);
          schedule.clear();
          device_->stop();
        }
        thread.takeTones(schedule, lock);
      }
      if (!device_->topUp(schedule, thread.clock())) {
        schedule.clear();
        device_->stop();
      }
      // A block done, or something from the program.
      const HANDLE waits[] = {wake_, device_->doneEvent()};
      const bool busy = schedule.framesLeft() > 0 || device_->playing();
      WaitForMultipleObjects(busy ? 2 : 1, waits, FALSE, INFINITE);
    }
  }

  void close() override { device_.reset(); }

  void wake() override { SetEvent(wake_); }

 private:
  HANDLE wake_;  // tones, stop or quit for the thread
  std::unique_ptr<Device> device_;
};

}  // namespace

WaveOutSpeaker::WaveOutSpeaker(console::Clock& clock)
    : DeviceSpeaker(clock, std::make_unique<WaveOutPlayback>()) {}

std::unique_ptr<console::Speaker> openSpeaker(bool soundWanted, console::Clock& clock) {
  if (!soundWanted) return std::make_unique<console::SilentSpeaker>();
  return std::make_unique<WaveOutSpeaker>(clock);
}

}  // namespace platform::windows
