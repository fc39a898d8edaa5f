// The real binary's memory through a run, beside the curses peer at its
// menu: resident (VmRSS) and peak (VmHWM) memory at the menu, after the first
// choice's tone, after a whole brain-teaser and back at the menu; and where
// the resident memory lies, by mapping (the program, the sound library, the
// other libraries, the heap, the rest of the anonymous memory: thread stacks
// and the sound device's buffers), and how much of it is the program's
// alone (private dirty pages; the libraries' code is shared with every
// process that maps it).
//
// The tone goes to the test sound configuration (tone_capture.conf: a WAV
// file on a null device), so that the sound device really opens; a second
// run uses the machine's own ALSA configuration.
//
//   bench_run_memory

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "process_figures.h"
#include "screens.h"

namespace {

using namespace std::chrono_literals;

long statusKilobytes(int pid, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  }
  return -1;
}

// The memory that is the program's alone: written pages, of the heap,
// stacks, buffers and the libraries' data.
const std::string privateDirty = "(private dirty, all mappings)";

// Resident kilobytes by group of mappings, from /proc/PID/smaps, and the
// private dirty total.
std::map<std::string, long> residentByMapping(int pid, const std::string& program) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::map<std::string, long> groups;
  std::string line;
  std::string group;
  while (std::getline(smaps, line)) {
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (first.find('-') != std::string::npos && first.find(':') == std::string::npos) {
      // A mapping's header: address perms offset device inode [path].
      std::string perms, offset, device, inode, path;
      fields >> perms >> offset >> device >> inode;
      std::getline(fields, path);
      path.erase(0, path.find_first_not_of(' '));
      if (path.empty()) {
        group = "anonymous (thread stacks, buffers)";
      } else if (path == program) {
        group = "the program";
      } else if (path.find("libasound") != std::string::npos) {
        group = "the sound library";
      } else if (path.front() == '/') {
        group = "other files: " + std::filesystem::path(path).filename().string();
      } else {
        group = path;  // [heap], [stack], [vdso], ...
      }
    } else if (first == "Rss:" || first == "Private_Dirty:") {
      long kilobytes = 0;
      fields >> kilobytes;
      groups[first == "Rss:" ? group : privateDirty] += kilobytes;
    }
  }
  return groups;
}

struct Moment {
  std::string name;
  long residentKilobytes;
  long peakKilobytes;
  std::map<std::string, long> byMapping;
};

Moment measure(e2e::Session& session, const std::string& name) {
  // Let the program settle into its wait.
  session.waitForIdle();
  const int pid = session.processId();
  return {name, statusKilobytes(pid, "VmRSS"), statusKilobytes(pid, "VmHWM"),
          residentByMapping(pid, std::filesystem::canonical(BRAINTEASERS_BINARY).string())};
}

std::optional<std::vector<Moment>> throughARun(const std::vector<std::string>& environment) {
  e2e::Options options;
  options.environment = environment;
  e2e::Session session(options);
  std::vector<Moment> moments;
  if (!figures::waitForMenu(session, figures::Clock::now()).shown) return std::nullopt;
  moments.push_back(measure(session, "at the menu"));
  session.type("1");
  if (!session.waitForLine("Pick a number from 1 to 9 =", 5s)) return std::nullopt;
  // The tone lasts half a second; the device is played out by then.
  session.waitUntil([] { return false; }, 1s);
  moments.push_back(measure(session, "after the first tone"));
  session.type("7\r");
  if (!session.waitForLine("you wanna try another?", 20s)) return std::nullopt;
  session.type("n\r");
  if (!figures::waitForMenu(session, figures::Clock::now()).shown) return std::nullopt;
  moments.push_back(measure(session, "after a whole brain-teaser, at the menu"));
  session.type("q");
  session.waitForExit();
  return moments;
}

void print(const std::string& title, const std::vector<Moment>& moments) {
  std::printf("%s\n", title.c_str());
  std::printf("| %-42s | %10s | %10s | %15s |\n", "moment", "VmRSS kB", "VmHWM kB",
              "private dirty kB");
  std::printf("|%s|%s|%s|%s|\n", std::string(44, '-').c_str(), std::string(12, '-').c_str(),
              std::string(12, '-').c_str(), std::string(17, '-').c_str());
  for (const Moment& moment : moments) {
    std::printf("| %-42s | %10ld | %10ld | %15ld |\n", moment.name.c_str(),
                moment.residentKilobytes, moment.peakKilobytes, moment.byMapping.at(privateDirty));
  }
  // Where the resident memory grew between the menu and the end.
  std::printf("resident kB by mapping: at the menu -> after the tone -> after the brain-teaser\n");
  std::map<std::string, bool> names;
  for (const Moment& moment : moments) {
    for (const auto& [name, kilobytes] : moment.byMapping) names[name] = true;
  }
  for (const auto& [name, unused] : names) {
    std::printf("  %-48s", name.c_str());
    for (const Moment& moment : moments) {
      const auto found = moment.byMapping.find(name);
      std::printf(" %6ld", found == moment.byMapping.end() ? 0 : found->second);
    }
    std::printf("\n");
  }
}

}  // namespace

int main() {
  const std::optional<std::vector<Moment>> captured =
      throughARun({"ALSA_CONFIG_PATH=" BRAINTEASERS_TEST_DATA_DIR "/tone_capture.conf",
                   "BRAINTEASERS_TONE_CAPTURE=/dev/null"});
  const std::optional<std::vector<Moment>> ownConfiguration = throughARun({});
  if (!captured || !ownConfiguration) {
    std::cerr << "the run did not go through\n";
    return 1;
  }
  print("brainteasers, sound to the test configuration's file device:", *captured);
  print("brainteasers, the machine's own ALSA configuration:", *ownConfiguration);

  e2e::Session peer({PEER_NCURSES_BINARY}, {});
  if (!figures::waitForMenu(peer, figures::Clock::now()).shown) {
    std::cerr << "the curses peer did not draw its menu\n";
    return 1;
  }
  peer.waitForIdle();
  std::printf("the curses peer at its menu: VmRSS %ld kB, VmHWM %ld kB\n",
              statusKilobytes(peer.processId(), "VmRSS"),
              statusKilobytes(peer.processId(), "VmHWM"));
  return 0;
}
