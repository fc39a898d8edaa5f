#pragma once
// What the harness benchmarks read of a running program and of its output:
// the time its menu took to appear, its CPU time and its peak memory.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "screens.h"

namespace figures {

using Clock = std::chrono::steady_clock;

struct MenuShown {
  bool shown = false;
  Clock::duration afterStart{};
  std::size_t bytes = 0;
};

// Waits for the whole menu, noting when the output that completed it arrived.
inline MenuShown waitForMenu(e2e::Session& session, Clock::time_point start) {
  MenuShown result;
  std::size_t seen = 0;
  Clock::time_point lastGrowth = start;
  result.shown = session.waitUntil([&] {
    if (session.output().size() == seen) return false;
    seen = session.output().size();
    lastGrowth = Clock::now();
    return e2e::differences(session, e2e::menuTexts()).empty();
  });
  result.afterStart = lastGrowth - start;
  result.bytes = session.output().size();
  return result;
}

// CPU time of every thread of the process, in nanoseconds.
inline long long cpuNanoseconds(int pid) {
  long long total = 0;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream schedstat(task.path() / "schedstat");
    long long onCpu = 0;
    schedstat >> onCpu;
    total += onCpu;
  }
  return total;
}

inline long peakMemoryKilobytes(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

inline double milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace figures
