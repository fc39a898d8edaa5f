// The tones as the ALSA speaker plays them, read back from the capture file
// of the test sound configuration (or of the configuration ALSA_CONFIG_PATH
// names, which must write the same kind of capture).
//
// First the buffer that the devices of the machine's own configuration
// grant (period and buffer in frames and milliseconds), read back from the
// device parameters as the speaker opens them, with the time each open took
// (the first one loads the sound library and reads the configuration). Then the run's first tone,
// whose delay from playTone to the first sample reaching the device takes
// in loading the sound library and opening the device. Then, for each tone
// on the open device: that delay (goal: under 20 ms), how much of the tone's
// start was cut for it (the end stays the program's), the pitch error
// against 1,193,180 / divisor (goal: under 0.05 %), and the processor time
// the program takes while the tone runs (goal: under 0.5 % of one core).
//
// The capture's null device takes samples as fast as they come, so there
// the whole tone is made at once: the processor figure is then the cost of
// making a tone's samples, spread over the tone's length; and the first
// sample reaches the device as soon as it is made.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "../tests/e2e/wave_capture.h"
#include "console/tone_channel.h"
#include "platform/posix/alsa_speaker.h"
#include "platform/posix/system_clock.h"

namespace {

using namespace std::chrono_literals;

constexpr double timerInputHz = 1'193'180;
constexpr double tonePeriodSeconds = 2'048 / timerInputHz;
constexpr std::uintmax_t wavHeaderBytes = 44;

std::chrono::microseconds processorTime() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

std::uintmax_t sizeOf(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? static_cast<std::uintmax_t>(status.st_size) : 0;
}

void reportGrantedBuffers() {
  for (const char* device : {"default", "plughw:0,0", "null"}) {
    const auto before = std::chrono::steady_clock::now();
    const auto granted = platform::posix::grantedAlsaBuffer(device);
    const double openMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before)
            .count();
    if (!granted) {
      std::printf(
          "%-11s cannot be opened (no sound library, no such device, or no sound card), "
          "%.2f ms to find out\n",
          device, openMilliseconds);
      continue;
    }
    const auto milliseconds = [&](std::int64_t frames) {
      return static_cast<double>(frames) * 1000 / granted->rateHz;
    };
    std::printf(
        "%-11s %u Hz, period %lld frames (%.2f ms), buffer %lld frames (%.2f ms), "
        "opened in %.2f ms\n",
        device, granted->rateHz, static_cast<long long>(granted->periodFrames),
        milliseconds(granted->periodFrames), static_cast<long long>(granted->bufferFrames),
        milliseconds(granted->bufferFrames), openMilliseconds);
  }
}

struct Case {
  std::int16_t frequencyHz;
  console::Number durationTicks;
};

struct Result {
  double delayMilliseconds = 0;
  double cutMilliseconds = 0;
  double pitchErrorPercent = 0;
  double processorPercent = 0;
  bool found = false;
};

// Plays one tone, with the program's thread polling for its first sample
// when asked and then sleeping while it sounds, and reads the tone back
// from what the capture gained meanwhile.
Result play(console::ToneChannel& tones, const Case& c, const std::string& capturePath,
            bool pollForFirstSample) {
  const std::uintmax_t sizeBefore = std::max(sizeOf(capturePath), wavHeaderBytes);
  const auto before = wave::readCapture(capturePath);
  const std::size_t samplesBefore = before ? before->samples.size() : 0;
  Result result;
  const auto cpuBefore = processorTime();
  const auto start = std::chrono::steady_clock::now();
  tones.playTone(c.frequencyHz, c.durationTicks);
  const std::uint32_t periods = tones.state().remainingPeriods;
  while (pollForFirstSample && sizeOf(capturePath) <= sizeBefore &&
         std::chrono::steady_clock::now() - start < 1s) {
    std::this_thread::sleep_for(20us);
  }
  result.delayMilliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  tones.waitWhileSounding();
  // The speaker has stopped the device after its last sample by now, which
  // writes out what the capture still held.
  std::this_thread::sleep_for(50ms);
  const auto cpu = processorTime() - cpuBefore;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.processorPercent = std::chrono::duration<double>(cpu).count() / wall * 100;

  auto capture = wave::readCapture(capturePath);
  if (!capture || capture->samples.size() <= samplesBefore) return result;
  capture->samples.erase(capture->samples.begin(),
                         capture->samples.begin() + static_cast<std::ptrdiff_t>(samplesBefore));
  const auto found = wave::findTones(*capture);
  if (found.size() != 1) return result;
  result.found = true;
  const double pitch = timerInputHz / static_cast<int>(timerInputHz / c.frequencyHz);
  result.pitchErrorPercent = std::abs(found[0].pitchHz - pitch) / pitch * 100;
  result.cutMilliseconds = (periods * tonePeriodSeconds - capture->seconds()) * 1000;
  return result;
}

}  // namespace

int main() {
  std::printf("Buffers granted in this machine's sound configuration:\n");
  reportGrantedBuffers();

  setenv("ALSA_CONFIG_PATH", BRAINTEASERS_TEST_DATA_DIR "/tone_capture.conf", 0);
  const std::string capturePath =
      (std::filesystem::temp_directory_path() / ("bench_tone_" + std::to_string(getpid()) + ".wav"))
          .string();
  setenv("BRAINTEASERS_TONE_CAPTURE", capturePath.c_str(), 1);
  std::filesystem::remove(capturePath);
  std::printf("Buffer granted by the capture's device:\n");
  reportGrantedBuffers();

  platform::posix::SystemClock clock;
  platform::posix::AlsaSpeaker speaker(clock);
  console::ToneChannel tones(clock, speaker);
  const Result first = play(tones, {200, 9}, capturePath, true);
  std::printf(
      "first tone of the run, the sound library loaded and the device opened for it: "
      "delay %.2f ms, start cut %.2f ms\n",
      first.delayMilliseconds, first.cutMilliseconds);

  const Case cases[] = {{200, 9},  {400, 9},  {600, 9},   {800, 9},  {37, 9},
                        {1000, 9}, {5000, 9}, {15000, 9}, {440, 180}};
  bool met = first.found && first.delayMilliseconds < 20;
  double worstDelay = 0, worstPitch = 0, worstProcessor = 0;
  for (const Case& c : cases) {
    Result r = play(tones, c, capturePath, true);
    // The processor time comes from a tone of its own, without the polling.
    r.processorPercent = play(tones, c, capturePath, false).processorPercent;
    if (!r.found) {
      std::printf("%5d Hz, %g ticks: no single tone in the capture\n", c.frequencyHz,
                  static_cast<double>(c.durationTicks));
      met = false;
      continue;
    }
    std::printf(
        "%5d Hz, %4g ticks: delay %.2f ms, start cut %.2f ms, pitch error %.4f %%, "
        "processor %.3f %%\n",
        c.frequencyHz, static_cast<double>(c.durationTicks), r.delayMilliseconds, r.cutMilliseconds,
        r.pitchErrorPercent, r.processorPercent);
    worstDelay = std::max(worstDelay, r.delayMilliseconds);
    worstPitch = std::max(worstPitch, r.pitchErrorPercent);
    worstProcessor = std::max(worstProcessor, r.processorPercent);
  }
  std::filesystem::remove(capturePath);
  std::printf(
      "worst on the open device: delay %.2f ms (goal < 20), pitch error %.4f %% "
      "(goal < 0.05), processor %.3f %% (goal < 0.5)\n",
      worstDelay, worstPitch, worstProcessor);
  met = met && worstDelay < 20 && worstPitch < 0.05 && worstProcessor < 0.5;
  return met ? 0 : 1;
}
