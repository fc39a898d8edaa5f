// The real binary's first frame on terminals of any size, with and without
// background-colour erase: the bytes it writes until the menu is drawn and
// its peak memory then. The terminal is a bare pseudo-terminal whose size is
// set (no emulator behind it could hold 65535 x 65535 cells); the menu is
// drawn once the output has been quiet for half a second.
//
//   bench_first_frame

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

long peakKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

struct FirstFrame {
  std::size_t bytes = 0;
  long peakKilobytes = -1;
};

FirstFrame firstFrame(const char* term, unsigned short rows, unsigned short columns) {
  winsize size{};
  size.ws_row = rows;
  size.ws_col = columns;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    setenv("TERM", term, 1);
    unsetenv("COLORTERM");
    execl(BRAINTEASERS_BINARY, "brainteasers", "--no-sound", nullptr);
    _exit(127);
  }
  FirstFrame frame;
  char buffer[65536];
  for (;;) {
    pollfd wait{master, POLLIN, 0};
    if (poll(&wait, 1, 500) <= 0) break;
    const ssize_t count = read(master, buffer, sizeof buffer);
    if (count <= 0) break;
    frame.bytes += static_cast<std::size_t>(count);
  }
  frame.peakKilobytes = peakKilobytes(pid);
  kill(pid, SIGTERM);
  // Drain what the way out writes, so that the program is not held by it.
  for (pollfd wait{master, POLLIN, 0};
       poll(&wait, 1, 200) > 0 && read(master, buffer, sizeof buffer) > 0;) {
  }
  waitpid(pid, nullptr, 0);
  close(master);
  return frame;
}

}  // namespace

int main() {
  const struct Size {
    unsigned short rows, columns;
  } sizes[] = {{25, 80}, {200, 500}, {1000, 1000}, {65535, 65535}};
  std::printf("| %-16s | %-13s | %17s | %13s |\n", "TERM", "size", "first frame bytes", "VmHWM kB");
  std::printf("|%s|%s|%s|%s|\n", std::string(18, '-').c_str(), std::string(15, '-').c_str(),
              std::string(19, '-').c_str(), std::string(15, '-').c_str());
  for (const char* term : {"screen", "xterm-256color"}) {
    for (const Size& size : sizes) {
      const FirstFrame frame = firstFrame(term, size.rows, size.columns);
      std::printf("| %-16s | %5u x %-5u | %17zu | %13ld |\n", term, size.columns, size.rows,
                  frame.bytes, frame.peakKilobytes);
    }
  }
  return 0;
}
