#pragma once
// A speaker on a sound device, played by an audio thread of its own, so
// that play() and stop() return at once: the program only ever takes a
// mutex for a moment to hand the thread its tones.
//
// The thread starts with the first tone and opens the device itself (a run
// without tones never opens it, and an open that hangs never holds up the
// program). The device's state only moves on: unused, opening, then open or
// absent; the thread is started once, on leaving unused. Until the device is
// open, the tones that have ended by now are dropped, and the first one left
// then starts a run of its own; once it is open, the thread takes the tones
// handed over into its ToneSchedule, in the order they were played. Without
// a device, or without a thread to play on, no tone is queued any more and
// the tones play silently (the tone channel keeps their timing). Every
// stop() counts one, so that the thread can tell a stop that came while it
// played. The thread shares its state (AudioThread) with the speaker: at the
// end of the run the speaker tells it to quit and waits a short, bounded
// time, and a thread that does not end is left, owning what it touches.
//
// What touches the device (the AudioThread::Playback a platform gives) runs
// on the audio thread, but for waking it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "console/clock.h"
#include "console/speaker.h"
#include "console/tone_schedule.h"

namespace console {

class DeviceSpeaker;

// The state the speaker and its audio thread share; its functions are the
// thread's side, each under the lock that lock() takes.
class AudioThread {
 public:
  using Lock = std::unique_lock<std::mutex>;

  // The device's calls.
  class Playback {
   public:
    virtual ~Playback() = default;
    // On the audio thread: opens the device; false when there is none.
    virtual bool open() = 0;
    // On the audio thread, the device open: plays the tones handed over
    // until the thread is told to quit.
    virtual void serve(AudioThread& thread) = 0;
    // On the audio thread, before it ends: closes the device, if open.
    virtual void close() = 0;
    // On the program's thread: there are tones, a stop or the quit. The
    // thread's condition variable is notified besides; a device that waits
    // on something of its own wakes it here.
    virtual void wake() {}
  };

  AudioThread(Clock& clock, std::unique_ptr<Playback> playback)
      : clock_(clock), playback_(std::move(playback)) {}

  Lock lock() { return Lock(mutex_); }
  bool quitting(const Lock& lock) const;
  // How many stops there have been.
  std::uint64_t stops(const Lock& lock) const;
  // Adds the tones handed over to the schedule, in the order played.
  void takeTones(ToneSchedule& schedule, const Lock& lock);
  // Waits until there are tones or the thread is to quit.
  void waitForTones(Lock& lock);
  // Waits at most `timeout` until there are tones, a stop after the first
  // `stopsSeen` or the thread is to quit.
  void waitForChange(Lock& lock, std::chrono::nanoseconds timeout, std::uint64_t stopsSeen);
  // The tone channel's: it outlives every run of tones (a thread left
  // running at the end has been told to quit and plays none).
  Clock& clock() const { return clock_; }

 private:
  friend class DeviceSpeaker;

  enum class DeviceState { unused, opening, open, absent };

  void run();
  bool holds(const Lock& lock) const { return lock.owns_lock() && lock.mutex() == &mutex_; }
  // Whether a wait may end: there are tones or the thread is to quit.
  bool hasNews() const { return quit_ || !tones_.empty(); }

  Clock& clock_;
  std::unique_ptr<Playback> playback_;
  std::mutex mutex_;
  std::condition_variable wake_;      // tones, stop or quit for the thread
  std::condition_variable finished_;  // the thread has ended
  std::deque<Tone> tones_;            // handed over, not yet taken by the thread
  std::uint64_t stops_ = 0;
  DeviceState deviceState_ = DeviceState::unused;
  bool quit_ = false;
  bool threadEnded_ = false;
  std::thread thread_;
};

class DeviceSpeaker : public Speaker {
 public:
  // Tones start on `clock`, the tone channel's; `playback` plays them.
  DeviceSpeaker(Clock& clock, std::unique_ptr<AudioThread::Playback> playback);
  // Cuts a sounding tone off and waits a short, bounded time for the audio
  // thread; a thread that does not finish is left, owning its own state.
  ~DeviceSpeaker() override;
  DeviceSpeaker(const DeviceSpeaker&) = delete;
  DeviceSpeaker& operator=(const DeviceSpeaker&) = delete;

  void play(std::uint16_t divisor, std::uint32_t periods, std::chrono::nanoseconds startsAt,
            bool follows) final;
  void stop() final;

 private:
  void wake();

  std::shared_ptr<AudioThread> shared_;
};

}  // namespace console
