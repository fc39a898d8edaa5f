// Standard input and output as the run's byte streams.
//
// Both go byte by byte straight to the system, with no buffer: output has
// landed whatever ends the program afterwards (a signal included), and no
// input is taken before the program asks for it. A redirected input and
// the report are a few bytes, so the system calls do not matter.

#include "platform/posix/standard_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <string>

namespace platform::posix {

void prepareStandardStreams() {
  for (const int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(standard, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor: this one, since those below are open.
    const int null = ::open("/dev/null", standard == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != standard) {
      ::dup2(null, standard);
      ::close(null);
    }
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

console::Redirection redirection() {
  return {::isatty(STDIN_FILENO) != 1, ::isatty(STDOUT_FILENO) != 1};
}

void writeError(std::string_view text) noexcept {
  while (!text.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

void writeErrorLine(std::string_view line) {
  std::string bytes(line);
  bytes += '\n';
  writeError(bytes);
}

std::optional<std::uint8_t> StandardInput::readByte() {
  std::uint8_t byte = 0;
  ssize_t count = 0;
  do {
    count = ::read(STDIN_FILENO, &byte, 1);
  } while (count < 0 && errno == EINTR);
  // An error ends the input just as its end does.
  if (count != 1) return std::nullopt;
  return byte;
}

// A byte that cannot be written (a pipe that no one reads: EPIPE) is lost;
// the run goes on to its own end.
void StandardOutput::write(std::uint8_t byte) {
  ssize_t written = 0;
  do {
    written = ::write(STDOUT_FILENO, &byte, 1);
  } while (written < 0 && errno == EINTR);
}

}  // namespace platform::posix
