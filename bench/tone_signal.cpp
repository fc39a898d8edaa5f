// The tones as the ALSA speaker plays them, read back from the capture file
// of the test sound configuration (or of the configuration ALSA_CONFIG_PATH
// names, which must write the same kind of capture): for each tone, the
// delay from playTone to the first sample reaching the device (goal: under
// 20 ms), the pitch error against 1,193,180 / divisor (goal: under 0.05 %),
// the length error against P tone periods (goal: under 2 ms), and the
// processor time the program takes while the tone runs (goal: under 0.5 %
// of one core).
//
// The capture's null device takes samples as fast as they come, so there
// the whole tone is made at once: the processor figure is then the cost of
// making a tone's samples, spread over the tone's length.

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
#include "platform/alsa_speaker.h"
#include "platform/system_clock.h"

namespace {

using namespace std::chrono_literals;

constexpr double timerInputHz = 1'193'180;
constexpr double tonePeriodSeconds = 2'048 / timerInputHz;
constexpr std::size_t wavHeaderBytes = 44;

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

struct Case {
  std::int16_t frequencyHz;
  console::Number durationTicks;
};

struct Result {
  double delayMilliseconds = 0;
  double pitchErrorPercent = 0;
  double lengthErrorMilliseconds = 0;
  double processorPercent = 0;
  bool found = false;
};

// Plays one tone on a speaker just opened, with the program's thread
// sleeping while it sounds; gives the time the first sample took to reach
// the capture, polled for when asked.
struct Played {
  std::uint16_t divisor = 0;
  std::uint32_t periods = 0;
  double delayMilliseconds = 0;
  double processorPercent = 0;
};

Played play(const Case& c, const std::string& capturePath, bool pollForFirstSample) {
  std::filesystem::remove(capturePath);
  platform::SystemClock clock;
  platform::AlsaSpeaker speaker;
  // Gives the audio thread time to open the device before the tone.
  std::this_thread::sleep_for(200ms);
  console::ToneChannel tones(clock, speaker);
  Played played;
  const auto cpuBefore = processorTime();
  const auto before = std::chrono::steady_clock::now();
  tones.playTone(c.frequencyHz, c.durationTicks);
  played.periods = tones.state().remainingPeriods;
  played.divisor = static_cast<std::uint16_t>(timerInputHz / c.frequencyHz);
  while (pollForFirstSample && sizeOf(capturePath) <= wavHeaderBytes &&
         std::chrono::steady_clock::now() - before < 1s) {
    std::this_thread::sleep_for(20us);
  }
  played.delayMilliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
  tones.waitWhileSounding();
  const auto cpu = processorTime() - cpuBefore;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  played.processorPercent = std::chrono::duration<double>(cpu).count() / wall * 100;
  return played;
}

Result measure(const Case& c, const std::string& capturePath) {
  Result result;
  // The processor time comes from a tone of its own, without the polling.
  result.processorPercent = play(c, capturePath, false).processorPercent;
  const Played played = play(c, capturePath, true);
  result.delayMilliseconds = played.delayMilliseconds;
  const auto capture = wave::readCapture(capturePath);
  if (!capture) return result;
  const auto found = wave::findTones(*capture);
  if (found.size() != 1) return result;
  result.found = true;
  const double pitch = timerInputHz / played.divisor;
  result.pitchErrorPercent = std::abs(found[0].pitchHz - pitch) / pitch * 100;
  result.lengthErrorMilliseconds =
      std::abs(capture->seconds() - played.periods * tonePeriodSeconds) * 1000;
  return result;
}

}  // namespace

int main() {
  setenv("ALSA_CONFIG_PATH", BRAINTEASERS_TEST_DATA_DIR "/tone_capture.conf", 0);
  const std::string capturePath =
      (std::filesystem::temp_directory_path() / ("bench_tone_" + std::to_string(getpid()) + ".wav"))
          .string();
  setenv("BRAINTEASERS_TONE_CAPTURE", capturePath.c_str(), 1);

  const Case cases[] = {{200, 9},  {400, 9},  {600, 9},   {800, 9},  {37, 9},
                        {1000, 9}, {5000, 9}, {15000, 9}, {440, 180}};
  bool met = true;
  double worstDelay = 0, worstPitch = 0, worstLength = 0, worstProcessor = 0;
  for (const Case& c : cases) {
    const Result r = measure(c, capturePath);
    if (!r.found) {
      std::printf("%5d Hz, %g ticks: no single tone in the capture\n", c.frequencyHz,
                  static_cast<double>(c.durationTicks));
      met = false;
      continue;
    }
    std::printf("%5d Hz, %4g ticks: delay %.2f ms, pitch error %.4f %%, length error %.3f ms, "
                "processor %.3f %%\n",
                c.frequencyHz, static_cast<double>(c.durationTicks), r.delayMilliseconds,
                r.pitchErrorPercent, r.lengthErrorMilliseconds, r.processorPercent);
    worstDelay = std::max(worstDelay, r.delayMilliseconds);
    worstPitch = std::max(worstPitch, r.pitchErrorPercent);
    worstLength = std::max(worstLength, r.lengthErrorMilliseconds);
    worstProcessor = std::max(worstProcessor, r.processorPercent);
  }
  std::filesystem::remove(capturePath);
  std::printf("worst: delay %.2f ms (goal < 20), pitch error %.4f %% (goal < 0.05), length error "
              "%.3f ms (goal < 2), processor %.3f %% (goal < 0.5)\n",
              worstDelay, worstPitch, worstLength, worstProcessor);
  met = met && worstDelay < 20 && worstPitch < 0.05 && worstLength < 2 && worstProcessor < 0.5;
  return met ? 0 : 1;
}
