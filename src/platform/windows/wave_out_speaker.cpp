// The speaker on the default sound device, through waveOut.
//
// One audio thread does every waveOut call. It starts with the first tone
// and opens the device (a run without tones never opens it), then plays the
// tones that play() hands it; play() and stop() only take a mutex for a
// moment and return at once.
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

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "console/silent_speaker.h"
#include "console/tone_schedule.h"

namespace platform::windows {
namespace {

constexpr unsigned rateHz = 48'000;
constexpr std::size_t blockFrames = 480;  // 10 ms
constexpr std::size_t blockCount = 4;
// How long the end of the run waits for the audio thread.
constexpr std::chrono::milliseconds threadEndWait{200};

enum class DeviceState { unused, opening, open, absent };

// Drops the tones at the front that have ended by now. The one left first
// then starts a run of its own, at the time it was given.
void dropEnded(std::deque<console::Tone>& tones, console::MonotonicTime now) {
  bool dropped = false;
  while (!tones.empty() && tones.front().endsAt() <= now) {
    tones.pop_front();
    dropped = true;
  }
  if (dropped && !tones.empty()) tones.front().follows = false;
}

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

}  // namespace

// Everything the audio thread touches, kept alive by the thread itself so
// that a thread left running at the end of the run never touches freed
// memory.
struct WaveOutSpeaker::Shared {
  console::Clock& clock;  // the tone channel's
  std::mutex mutex;
  std::condition_variable finished;  // the thread has ended
  HANDLE wake = nullptr;             // tones, stop or quit for the thread
  std::deque<console::Tone> tones;   // handed over, not yet taken by the thread
  std::uint64_t stops = 0;           // every stop() counts one
  DeviceState deviceState = DeviceState::unused;
  bool quit = false;
  bool threadEnded = false;
  std::thread thread;

  explicit Shared(console::Clock& toneClock)
      : clock(toneClock), wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~Shared() { CloseHandle(wake); }
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  void run();
  void serve(Device& device);
};

void WaveOutSpeaker::Shared::run() {
  std::unique_ptr<Device> device = Device::open();
  {
    const std::lock_guard lock(mutex);
    deviceState = device ? DeviceState::open : DeviceState::absent;
    if (!device) tones.clear();
  }
  if (device) serve(*device);
  device.reset();
  {
    const std::lock_guard lock(mutex);
    threadEnded = true;
  }
  finished.notify_all();
}

void WaveOutSpeaker::Shared::serve(Device& device) {
  console::ToneSchedule schedule(rateHz);
  std::uint64_t stopsSeen = 0;
  for (;;) {
    {
      const std::lock_guard lock(mutex);
      if (quit) return;
      if (stops != stopsSeen) {
        stopsSeen = stops;
        schedule.clear();
        device.stop();
      }
      for (const console::Tone& tone : tones) schedule.add(tone);
      tones.clear();
    }
    if (!device.topUp(schedule, clock)) {
      schedule.clear();
      device.stop();
    }
    // A block done, or something from the program.
    const HANDLE waits[] = {wake, device.doneEvent()};
    const bool busy = schedule.framesLeft() > 0 || device.playing();
    WaitForMultipleObjects(busy ? 2 : 1, waits, FALSE, INFINITE);
  }
}

WaveOutSpeaker::WaveOutSpeaker(console::Clock& clock) : shared_(std::make_shared<Shared>(clock)) {}

WaveOutSpeaker::~WaveOutSpeaker() {
  std::unique_lock lock(shared_->mutex);
  if (!shared_->thread.joinable()) return;
  shared_->quit = true;
  shared_->tones.clear();
  SetEvent(shared_->wake);
  const bool ended =
      shared_->finished.wait_for(lock, threadEndWait, [this] { return shared_->threadEnded; });
  lock.unlock();
  if (ended) {
    shared_->thread.join();
  } else {
    shared_->thread.detach();
  }
}

void WaveOutSpeaker::play(std::uint16_t divisor, std::uint32_t periods,
                          std::chrono::nanoseconds startsAt, bool follows) {
  {
    const std::lock_guard lock(shared_->mutex);
    Shared& s = *shared_;
    if (s.deviceState == DeviceState::absent) return;
    if (s.deviceState != DeviceState::open) dropEnded(s.tones, s.clock.monotonic());
    s.tones.push_back(console::Tone{divisor, periods, startsAt, follows});
    if (s.deviceState == DeviceState::unused) {
      try {
        // The thread holds its own share of the state.
        s.thread = std::thread([shared = shared_] { shared->run(); });
        s.deviceState = DeviceState::opening;
      } catch (const std::system_error&) {
        // No thread to play on: the tones play silently.
        s.deviceState = DeviceState::absent;
        s.tones.clear();
        return;
      }
    }
  }
  SetEvent(shared_->wake);
}

void WaveOutSpeaker::stop() {
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->tones.clear();
    ++shared_->stops;
  }
  SetEvent(shared_->wake);
}

std::unique_ptr<console::Speaker> openSpeaker(bool soundWanted, console::Clock& clock) {
  if (!soundWanted) return std::make_unique<console::SilentSpeaker>();
  return std::make_unique<WaveOutSpeaker>(clock);
}

}  // namespace platform::windows
