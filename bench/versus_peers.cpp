// The real binary beside two peers that draw the same menu and echo the same
// line, measured in one run: a curses program and the floor (the fewest
// escape sequences and system calls that can do it). Each figure is printed
// with the peer its goal is set against and the ratio.
//
//   bench_versus_peers [warm runs] [cold runs]
//
// The three programs run stripped, as installed.
// Start, the three taking turns run by run: from just before the harness
// starts the program to the output that completes the menu. Warm is the
// median of the warm runs; cold the median of runs each started after every
// file the program maps (its executable and its libraries) was dropped from
// the page cache with posix_fadvise(POSIX_FADV_DONTNEED). Pages that another
// process still maps stay cached, so the cold figure is that of a machine
// where only the system's common libraries are warm.
// Peak memory: VmHWM once the program waits at its menu, and again after the
// first trick's prompt and a 10,000-character paste (the real program has
// sounded its choice tone by then).
// Pastes: at the first trick's prompt, all characters typed at once; CPU
// counts every thread of the program, settle is the time until the program
// has read everything and sleeps again; each the median of 7 sessions.
// System calls per typed key: strace -f -c over a session typing keys one by
// one at the prompt, less one typing none, divided by the keys typed.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "process_figures.h"
#include "temporary_file.h"

namespace {

using namespace std::chrono_literals;
using figures::Clock;

constexpr std::string_view prompt = "Pick a number from 1 to 9 = ";
constexpr int promptRow = 17;

struct Program {
  const char* name;
  std::string path;
};

std::string promptRowWith(std::string_view line) {
  return std::string(prompt.substr(0, line.empty() ? prompt.size() - 1 : prompt.size())) +
         std::string(line);
}

// From the menu to the first trick's prompt, then quiet: the real program's
// choice tone must have ended, or the first bell would wait for it.
bool reachThePrompt(e2e::Session& session) {
  if (!figures::waitForMenu(session, Clock::now()).shown) return false;
  session.type("1");
  if (!session.waitUntil([&] { return session.rowText(promptRow) == promptRowWith(""); })) {
    return false;
  }
  session.waitUntil([] { return false; }, 700ms);
  return session.waitForIdle();
}

// Ends a session at its prompt: Ctrl+C, then a key for the real program's
// closing pause.
void endAtThePrompt(e2e::Session& session) {
  session.type("\x03");
  if (session.waitForExit(1s)) return;
  session.type("x");
  session.waitForExit();
}

std::vector<std::string> mappedFiles(int pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> files;
  for (std::string line; std::getline(maps, line);) {
    const std::size_t slash = line.find('/');
    if (slash != std::string::npos) files.insert(line.substr(slash));
  }
  return {files.begin(), files.end()};
}

void dropFromPageCache(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
  }
}

struct StartFigures {
  double warmMilliseconds = 0;
  double coldMilliseconds = 0;
  std::size_t menuBytes = 0;
  long peakKilobytesAtTheMenu = 0;
};

std::optional<double> timeToMenu(const Program& program) {
  const Clock::time_point start = Clock::now();
  e2e::Session session({program.path}, {});
  const figures::MenuShown menu = figures::waitForMenu(session, start);
  if (!menu.shown) return std::nullopt;
  session.type("q");
  session.waitForExit();
  return figures::milliseconds(menu.afterStart);
}

// The start of each program, the programs taking turns run by run, so that
// a change in the machine's load falls on all of them alike.
std::optional<std::vector<StartFigures>> measureStarts(std::span<const Program> programs,
                                                       int warmRuns, int coldRuns) {
  const std::size_t count = programs.size();
  std::vector<StartFigures> results(count);
  std::vector<std::vector<std::string>> files(count);
  for (std::size_t i = 0; i < count; ++i) {
    e2e::Session session({programs[i].path}, {});
    const figures::MenuShown menu = figures::waitForMenu(session, Clock::now());
    if (!menu.shown || !session.waitForIdle()) return std::nullopt;
    results[i].menuBytes = menu.bytes;
    results[i].peakKilobytesAtTheMenu = figures::peakMemoryKilobytes(session.processId());
    files[i] = mappedFiles(session.processId());
    session.type("q");
    session.waitForExit();
  }
  std::vector<std::vector<double>> warm(count);
  std::vector<std::vector<double>> cold(count);
  for (int run = 0; run < warmRuns + coldRuns; ++run) {
    for (std::size_t i = 0; i < count; ++i) {
      const bool isCold = run >= warmRuns;
      if (isCold) dropFromPageCache(files[i]);
      const std::optional<double> time = timeToMenu(programs[i]);
      if (!time) return std::nullopt;
      (isCold ? cold : warm)[i].push_back(*time);
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    results[i].warmMilliseconds = figures::median(warm[i]);
    results[i].coldMilliseconds = figures::median(cold[i]);
  }
  return results;
}

// Keys typed one by one at the prompt, each waited for on the screen.
bool typeOneByOne(e2e::Session& session, int keys) {
  std::string line;
  for (int key = 0; key < keys; ++key) {
    const char typed = static_cast<char>('a' + key % 26);
    line.push_back(typed);
    session.type({&typed, 1});
    if (!session.waitUntil([&] { return session.rowText(promptRow) == promptRowWith(line); })) {
      return false;
    }
  }
  return true;
}

std::optional<double> bytesPerEchoedKey(const Program& program) {
  constexpr int keys = 20;
  e2e::Session session({program.path}, {});
  if (!reachThePrompt(session)) return std::nullopt;
  const std::size_t before = session.output().size();
  if (!typeOneByOne(session, keys)) return std::nullopt;
  session.waitForIdle();
  const std::size_t bytes = session.output().size() - before;
  endAtThePrompt(session);
  return static_cast<double>(bytes) / keys;
}

struct PasteFigures {
  double cpuMilliseconds = 0;
  double settleMilliseconds = 0;
  long peakKilobytes = 0;
};

std::optional<PasteFigures> measureOnePaste(const Program& program, std::size_t characters) {
  e2e::Session session({program.path}, {});
  if (!reachThePrompt(session)) return std::nullopt;
  std::string paste;
  for (std::size_t i = 0; i < characters; ++i) paste.push_back(static_cast<char>('0' + i % 10));
  const int pid = session.processId();
  const long long cpuBefore = figures::cpuNanoseconds(pid);
  const Clock::time_point start = Clock::now();
  session.type(paste);
  if (!session.waitForIdle(60s)) return std::nullopt;
  PasteFigures result;
  result.settleMilliseconds = figures::milliseconds(Clock::now() - start);
  result.cpuMilliseconds = static_cast<double>(figures::cpuNanoseconds(pid) - cpuBefore) / 1e6;
  result.peakKilobytes = figures::peakMemoryKilobytes(pid);
  // The line keeps its first characters: the first row of it shows them.
  if (session.rowText(promptRow) != promptRowWith(paste.substr(0, 80 - prompt.size()))) {
    std::cerr << program.name << ": the paste shows as \"" << session.rowText(promptRow) << "\"\n";
    return std::nullopt;
  }
  endAtThePrompt(session);
  return result;
}

// The medians of pasteRuns sessions, each with one paste: a single paste
// of the floor program lasts a tenth of a millisecond, well within the
// machine's noise.
constexpr int pasteRuns = 7;

std::optional<PasteFigures> measurePaste(const Program& program, std::size_t characters) {
  std::vector<double> cpu;
  std::vector<double> settle;
  PasteFigures result;
  for (int run = 0; run < pasteRuns; ++run) {
    const std::optional<PasteFigures> paste = measureOnePaste(program, characters);
    if (!paste) return std::nullopt;
    cpu.push_back(paste->cpuMilliseconds);
    settle.push_back(paste->settleMilliseconds);
    result.peakKilobytes = std::max(result.peakKilobytes, paste->peakKilobytes);
  }
  result.cpuMilliseconds = figures::median(cpu);
  result.settleMilliseconds = figures::median(settle);
  return result;
}

// The calls strace -c counted over a whole session.
std::optional<long> systemCalls(const Program& program, int keys) {
  const e2e::TemporaryFile counts("");
  e2e::Session session({"/usr/bin/strace", "-f", "-c", "-o", counts.path(), program.path}, {});
  if (!reachThePrompt(session) || !typeOneByOne(session, keys)) return std::nullopt;
  endAtThePrompt(session);
  std::istringstream table(counts.contents());
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    if (!words.empty() && words.back() == "total" && words.size() >= 5) return std::stol(words[3]);
  }
  std::cerr << program.name << ": no total in strace's table:\n" << counts.contents() << "\n";
  return std::nullopt;
}

std::optional<double> systemCallsPerKey(const Program& program) {
  constexpr int keys = 40;
  const std::optional<long> none = systemCalls(program, 0);
  const std::optional<long> typed = systemCalls(program, keys);
  if (!none || !typed) return std::nullopt;
  return static_cast<double>(*typed - *none) / keys;
}

struct Figures {
  StartFigures start;
  double bytesPerKey = 0;
  PasteFigures paste10k;
  PasteFigures paste100k;
  double callsPerKey = 0;
};

std::optional<Figures> measure(const Program& program, const StartFigures& start) {
  const std::optional<double> bytes = bytesPerEchoedKey(program);
  const std::optional<PasteFigures> paste10k = measurePaste(program, 10'000);
  const std::optional<PasteFigures> paste100k = measurePaste(program, 100'000);
  const std::optional<double> calls = systemCallsPerKey(program);
  if (!bytes || !paste10k || !paste100k || !calls) {
    std::cerr << program.name << ": a measurement failed\n";
    return std::nullopt;
  }
  return Figures{start, *bytes, *paste10k, *paste100k, *calls};
}

// One line of the table: the figure for each program, and the ratio to the
// peer its goal is set against.
void row(const std::string& figure, const char* unit, const std::array<double, 3>& values,
         std::size_t peer, const char* goal) {
  std::printf("| %-44s | %10.2f %-3s | %10.2f %-3s | %10.2f %-3s | %6.2fx %-7s | %-8s |\n",
              figure.c_str(), values[0], unit, values[1], unit, values[2], unit,
              values[0] / values[peer], peer == 1 ? "ncurses" : "floor", goal);
}

}  // namespace

int main(int argc, char** argv) {
  const int warmRuns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  const int coldRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
  const Program programs[] = {{"brainteasers", BRAINTEASERS_BINARY},
                              {"ncurses", PEER_NCURSES_BINARY},
                              {"floor", PEER_FLOOR_BINARY}};
  const std::optional<std::vector<StartFigures>> starts =
      measureStarts(programs, warmRuns, coldRuns);
  if (!starts) {
    std::cerr << "a program did not draw its menu\n";
    return 1;
  }
  std::vector<Figures> all;
  for (std::size_t i = 0; i < std::size(programs); ++i) {
    const std::optional<Figures> figures = measure(programs[i], (*starts)[i]);
    if (!figures) return 1;
    all.push_back(*figures);
  }

  constexpr std::size_t ncurses = 1;
  constexpr std::size_t floor = 2;
  auto each = [&all](auto figure) {
    return std::array<double, 3>{figure(all[0]), figure(all[1]), figure(all[2])};
  };
  std::printf("| %-44s | %14s | %14s | %14s | %-15s | %-8s |\n", "figure", "brainteasers",
              "ncurses", "floor", "ratio to", "goal");
  std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(16, '-').c_str(),
              std::string(16, '-').c_str(), std::string(16, '-').c_str(),
              std::string(17, '-').c_str(), std::string(10, '-').c_str());
  row("bytes to draw the menu", "B",
      each([](const Figures& f) { return static_cast<double>(f.start.menuBytes); }), floor, "");
  row("bytes per echoed key", "B", each([](const Figures& f) { return f.bytesPerKey; }), floor, "");
  row("exec -> menu drawn, warm (median of " + std::to_string(warmRuns) + ")", "ms",
      each([](const Figures& f) { return f.start.warmMilliseconds; }), ncurses, "<= 1.0x");
  row("exec -> menu drawn, cold (median of " + std::to_string(coldRuns) + ")", "ms",
      each([](const Figures& f) { return f.start.coldMilliseconds; }), ncurses, "<= 1.0x");
  row("peak memory at the menu (VmHWM)", "kB",
      each([](const Figures& f) { return static_cast<double>(f.start.peakKilobytesAtTheMenu); }),
      ncurses, "<= 1.2x");
  row("peak memory after a 10,000-character paste", "kB",
      each([](const Figures& f) { return static_cast<double>(f.paste10k.peakKilobytes); }), ncurses,
      "");
  row("10,000-character paste, CPU (median of " + std::to_string(pasteRuns) + ")", "ms",
      each([](const Figures& f) { return f.paste10k.cpuMilliseconds; }), floor, "<= 3.0x");
  row("100,000-character paste, settle (median of " + std::to_string(pasteRuns) + ")", "ms",
      each([](const Figures& f) { return f.paste100k.settleMilliseconds; }), floor, "<= 3.0x");
  row("system calls per typed key", "", each([](const Figures& f) { return f.callsPerKey; }), floor,
      "<= 3");
  return 0;
}
