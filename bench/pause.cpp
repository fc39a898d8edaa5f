// The pause on the real clock: how long it lasts (goal: 2.00 s to 2.01 s)
// and how much processor time it takes while it waits (goal: under 0.5 % of
// one core). Prints one line per pause and a summary.

#include "app/pause.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "console/console.h"
#include "console/silent_speaker.h"
#include "console/tone_channel.h"
#include "platform/posix/system_clock.h"

namespace {

// Throws away frames and bells, so the measured figures hold no drawing cost. Sleeps are still
// passed on to the given clock, since a pause that returned at once would leave nothing to time.
class NoDisplay final : public console::Display {
 public:
  void present(const console::Screen&) override {}
  void ringBell(const console::Screen&) override {}
  void sleepFor(console::Clock& clock, std::chrono::nanoseconds duration) override {
    clock.sleepFor(duration);
  }
};

// User plus system time of the whole process, all its threads included; only the difference
// between two calls is of use here.
std::chrono::microseconds processorTime() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // The two microsecond parts may add up to more than a second; the duration sum carries it, so
  // 1.7 s and 2.6 s give 4.3 s.
  return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

}  // namespace

int main() {
  platform::posix::SystemClock clock;
  NoDisplay display;
  console::SilentSpeaker speaker;
  console::ToneChannel tones(clock, speaker);
  console::Console console(display, tones);

  constexpr int pauses = 8;
  double shortest = 1e9;
  double longest = 0;
  double worstLoad = 0;
  for (int i = 0; i < pauses; ++i) {
    // The processor readings enclose the clock readings, so the load can only err upwards; the
    // printing falls outside both.
    const auto cpuBefore = processorTime();
    const auto before = std::chrono::steady_clock::now();
    app::pause(console, clock);
    const auto after = std::chrono::steady_clock::now();
    const auto cpu = processorTime() - cpuBefore;
    const double seconds = std::chrono::duration<double>(after - before).count();
    // For example, 5 ms of processor time over 2 s is 0.25 %.
    const double load = std::chrono::duration<double>(cpu).count() / seconds * 100;
    std::printf("pause %d: %.4f s, processor %.3f %% of one core\n", i + 1, seconds, load);
    shortest = std::min(shortest, seconds);
    longest = std::max(longest, seconds);
    worstLoad = std::max(worstLoad, load);
  }
  std::printf(
      "pause length %.4f s to %.4f s (goal 2.00 to 2.01), processor at most %.3f %% (goal < 0.5)\n",
      shortest, longest, worstLoad);
  // The extremes are judged unrounded, so a single pause of 2.01004 s gives exit status 1 although
  // it prints as 2.0100.
  return shortest >= 2.0 && longest <= 2.01 && worstLoad < 0.5 ? 0 : 1;
}
