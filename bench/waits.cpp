// The real binary's waits, in the end-to-end harness's terminal: peak
// memory after 32 MB typed at the menu, the time from the last byte of a
// burst "Ctrl+Up q" to the end of the run, and the bytes and time of the
// redraw after a resize that ends at the size it started from.
//
//   bench_waits [runs]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "process_figures.h"
#include "screens.h"

namespace {

using namespace std::chrono_literals;
using figures::Clock;

struct Spread {
  std::vector<double> values;  // sorted
  double median() const { return values[values.size() / 2]; }
  double max() const { return values.back(); }
};

Spread spreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {std::move(values)};
}

bool atTheMenu(e2e::Session& session) {
  if (e2e::waitForScreen(session, e2e::menuTexts())) return true;
  std::fprintf(stderr, "no menu: %s\n",
               e2e::describe(e2e::differences(session, e2e::menuTexts())).c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

  // 32 MB typed at the menu, a key it ignores: the program takes them all.
  long peakKilobytes = -1;
  long startKilobytes = -1;
  double typingSeconds = 0;
  {
    e2e::Session session;
    if (!atTheMenu(session)) return 1;
    startKilobytes = figures::peakMemoryKilobytes(session.processId());
    const std::string megabyte(1 << 20, 'x');
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 32; ++i) session.type(megabyte);
    if (!session.waitForIdle(120s)) {
      std::fprintf(stderr, "the typed bytes were not all taken\n");
      return 1;
    }
    typingSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    peakKilobytes = figures::peakMemoryKilobytes(session.processId());
    session.type("q");
    if (!session.waitForExit()) return 1;
  }

  // A burst with a dropped key before the quit key, in one write.
  std::vector<double> quitTimes;
  for (int run = 0; run < runs; ++run) {
    e2e::Session session;
    if (!atTheMenu(session)) return 1;
    session.type("\x1b[1;5Aq");
    const Clock::time_point typed = Clock::now();
    if (!session.waitForExit(10s)) {
      std::fprintf(stderr, "the q behind Ctrl+Up was not taken\n");
      return 1;
    }
    quitTimes.push_back(figures::milliseconds(Clock::now() - typed));
  }

  // 80 x 25 to 40 x 25 and back, back to back, at the menu.
  std::vector<double> redrawTimes;
  std::vector<double> redrawBytes;
  std::size_t menuBytes = 0;
  for (int run = 0; run < runs; ++run) {
    e2e::Session session;
    if (!atTheMenu(session)) return 1;
    menuBytes = session.output().size();
    const std::size_t before = session.output().size();
    const Clock::time_point start = Clock::now();
    session.resize(25, 40);
    session.resize(25, 80);
    if (!e2e::waitForScreen(session, e2e::menuTexts())) {
      std::fprintf(stderr, "the menu was not drawn again\n");
      return 1;
    }
    redrawTimes.push_back(figures::milliseconds(Clock::now() - start));
    redrawBytes.push_back(static_cast<double>(session.output().size() - before));
    session.type("q");
    session.waitForExit();
  }

  const Spread quit = spreadOf(quitTimes);
  const Spread redrawTime = spreadOf(redrawTimes);
  const Spread redrawSize = spreadOf(redrawBytes);
  std::printf(
      "peak memory (VmHWM) after 32 MB typed at the menu: %ld kB (%ld kB at the menu; "
      "goal < 8192 kB); taken in %.1f s\n",
      peakKilobytes, startKilobytes, typingSeconds);
  std::printf(
      "last byte of \"Ctrl+Up q\" to the end of the run (%d runs): median %.2f ms, max %.2f ms\n",
      runs, quit.median(), quit.max());
  std::printf(
      "redraw after 80x25 -> 40x25 -> 80x25 at the menu (%d runs): median %.0f bytes (max %.0f; "
      "the menu's first drawing %zu), median %.2f ms, max %.2f ms\n",
      runs, redrawSize.median(), redrawSize.max(), menuBytes, redrawTime.median(),
      redrawTime.max());
  return 0;
}
