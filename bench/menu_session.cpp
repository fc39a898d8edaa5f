// The real binary at its main menu, in the end-to-end harness's terminal:
// time from start to the whole menu on the screen, the bytes written to draw
// it (against a minimal drawing of the same screen), the CPU used while it
// waits 10 s for a key, and its peak memory.
//
//   bench_menu_session [runs]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "process_figures.h"
#include "screens.h"

namespace {

using namespace std::chrono_literals;
using figures::Clock;
using figures::cpuNanoseconds;
using figures::MenuShown;
using figures::milliseconds;
using figures::peakMemoryKilobytes;
using figures::waitForMenu;

// The fewest bytes we know that draw the menu in the same colours: hide the
// cursor, set the colours, clear, and each text after a cursor move.
std::string minimalMenuDrawing() {
  std::string bytes = "\x1b[?25l\x1b[38;2;0;0;0;48;2;170;0;0m\x1b[2J";
  for (const e2e::PlacedText& text : e2e::menuTexts()) {
    bytes += "\x1b[" + std::to_string(text.row) + ";" + std::to_string(text.column) + "H";
    bytes += text.text;
  }
  return bytes;
}

// utime + stime of the process, in clock ticks.
long long cpuTicks(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long long utime = 0;
  long long stime = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14) utime = std::stoll(field);
    if (number == 15) stime = std::stoll(field);
  }
  return utime + stime;
}

struct StartTimes {
  std::vector<double> milliseconds;  // sorted
  std::size_t menuBytes = 0;
  double median() const { return milliseconds[milliseconds.size() / 2]; }
};

// Starts the program the given number of times and times each to its menu.
std::optional<StartTimes> timeToMenu(const std::vector<std::string>& argv, int runs) {
  StartTimes times;
  for (int run = 0; run < runs; ++run) {
    const Clock::time_point start = Clock::now();
    e2e::Session session = argv.empty() ? e2e::Session() : e2e::Session(argv, {});
    const MenuShown menu = waitForMenu(session, start);
    if (!menu.shown) {
      std::cerr << "the menu did not appear:\n"
                << e2e::describe(e2e::differences(session, e2e::menuTexts())) << "\n";
      return std::nullopt;
    }
    times.milliseconds.push_back(milliseconds(menu.afterStart));
    times.menuBytes = menu.bytes;
    if (argv.empty()) session.type("q");
    session.waitForExit();
  }
  std::sort(times.milliseconds.begin(), times.milliseconds.end());
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

  // The reference drawing must itself draw the menu; printing it shows the
  // harness's own share of the time to the menu.
  const std::string minimal = minimalMenuDrawing();
  const std::optional<StartTimes> reference = timeToMenu({"/usr/bin/printf", "%s", minimal}, runs);
  const std::optional<StartTimes> program = timeToMenu({}, runs);
  if (!reference || !program) return 1;
  const std::size_t menuBytes = program->menuBytes;

  // One session idle at the menu for 10 s.
  e2e::Session session;
  if (!waitForMenu(session, Clock::now()).shown) return 1;
  const int pid = session.processId();
  const long long nanosecondsBefore = cpuNanoseconds(pid);
  const long long ticksBefore = cpuTicks(pid);
  const Clock::time_point idleStart = Clock::now();
  session.waitUntil([] { return false; }, 10s);
  const double idleSeconds = std::chrono::duration<double>(Clock::now() - idleStart).count();
  const long long idleNanoseconds = cpuNanoseconds(pid) - nanosecondsBefore;
  const long long idleTicks = cpuTicks(pid) - ticksBefore;
  const long peakKilobytes = peakMemoryKilobytes(pid);
  const std::size_t idleOutput = session.output().size() - menuBytes;
  session.type("q");
  session.waitForExit();

  const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
  std::printf(
      "start to menu on the screen (%d runs): min %.2f ms, median %.2f ms, max %.2f ms "
      "(goal < 20 ms)\n",
      runs, program->milliseconds.front(), program->median(), program->milliseconds.back());
  std::printf("  the harness's own share: median %.2f ms for printf to draw the same screen\n",
              reference->median());
  std::printf(
      "bytes written to draw the menu: %zu; minimal drawing %zu (+%.1f %%; goal within 5 %%)\n",
      menuBytes, minimal.size(),
      100.0 * (static_cast<double>(menuBytes) / static_cast<double>(minimal.size()) - 1.0));
  std::printf(
      "CPU while idle at the menu for %.1f s: %.4f %% of one core by schedstat, "
      "%.2f %% by utime+stime (goal < 0.5 %%); %zu bytes written meanwhile\n",
      idleSeconds, 100.0 * static_cast<double>(idleNanoseconds) / 1e9 / idleSeconds,
      100.0 * static_cast<double>(idleTicks) / ticksPerSecond / idleSeconds, idleOutput);
  std::printf("peak memory (VmHWM): %ld kB (goal < 8192 kB)\n", peakKilobytes);
  return 0;
}
