// The controlling terminal as display, key source and hand-over.
//
// The terminal is /dev/tty, whatever the standard handles are; failing
// that, standard input or output if one is a terminal; failing that, a
// headless stand-in. For the run the terminal's settings become raw enough
// that every key arrives as typed: no signals from the keyboard (Ctrl+C is
// 3, Ctrl+Z 26), no line editing or echo, no flow control (Ctrl+S, Ctrl+Q),
// no literal-next (Ctrl+V), and Enter as 13. Output processing stays as the
// user had it: the writer never depends on it. The settings are taken
// without flushing type-ahead and given back exactly, on every way out.
//
// While the terminal is too small and the writer shows its notice, keys
// wait in the type-ahead for the screen to be seen again; only Ctrl+C acts,
// ending the program as SIGINT does (the notice says so).

#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key_decoder.h"
#include "platform/terminal_capabilities.h"
#include "platform/terminal_signals.h"
#include "platform/terminal_writer.h"

namespace platform {
namespace {

std::chrono::nanoseconds now() { return std::chrono::steady_clock::now().time_since_epoch(); }

std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

termios runSettings(termios settings) {
  settings.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | IEXTEN);
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

class TtyTerminal final : public Terminal {
 public:
  TtyTerminal(int descriptor, bool owned, TerminalFeatures features)
      : descriptor_(descriptor), owned_(owned), writer_(features) {}

  ~TtyTerminal() override {
    // A run that ends without handing the display back still leaves the
    // terminal as it found it.
    if (signals_) signals_->giveBack();
    signals_.reset();
    if (owned_) ::close(descriptor_);
  }
  TtyTerminal(const TtyTerminal&) = delete;
  TtyTerminal& operator=(const TtyTerminal&) = delete;

  void present(const console::Screen& screen) override {
    lastScreen_ = screen;
    shown_ = true;
    if (signals_) followEvents();
    draw(screen);
  }

  void ringBell() override { writeFully("\a"); }

  std::optional<console::KeyEvent> takeKey() override {
    readAvailable();
    decoder_.expire(now());
    if (shown_ && writer_.tooSmall()) return std::nullopt;
    return decoder_.take();
  }

  void awaitKey() override {
    int timeoutMilliseconds = -1;
    if (const std::optional<std::chrono::nanoseconds> deadline = decoder_.deadline()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now());
      timeoutMilliseconds =
          static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }
    // A terminal that hung up is no longer waited on: without signals the
    // wait lasts until the program is ended from outside.
    pollfd waits[2] = {{hungUp_ ? -1 : descriptor_, POLLIN, 0},
                       {signals_ ? signals_->wakeDescriptor() : -1, POLLIN, 0}};
    const int ready = ::poll(waits, 2, timeoutMilliseconds);
    if (ready > 0 && (waits[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 &&
        (waits[0].revents & POLLIN) == 0) {
      hungUp_ = true;
    }
    if (signals_ && shown_ && followEvents()) draw(lastScreen_);
  }

  void discardTypeAhead() override {
    readAvailable();
    decoder_.clear();
  }

  void takeDisplay() override {
    if (signals_) return;
    termios original{};
    if (::tcgetattr(descriptor_, &original) != 0) return;
    const termios run = runSettings(original);
    signals_.emplace(descriptor_, original, run);
    ::tcsetattr(descriptor_, TCSANOW, &run);
    writer_.resize(size());
  }

  void handDisplayBack(const console::Screen& finalScreen) override {
    present(finalScreen);
    if (!signals_) return;
    writeFully(writer_.clearOutside());
    signals_->giveBack();
    signals_.reset();
  }

 private:
  // A resize or a stop since the last look: the size read anew, and after a
  // stop a full redraw (others had the terminal).
  bool followEvents() {
    const SignalEvents events = signals_->takeEvents();
    if (events.continued) writer_.invalidate();
    if (events.resized || events.continued) writer_.resize(size());
    return events.resized || events.continued;
  }

  // The restore bytes are ready before the frame goes out, so that a signal
  // that comes while it does still finds the ones that fit.
  void draw(const console::Screen& screen) {
    const std::string frame = writer_.frame(screen);
    if (signals_) signals_->setRestoreBytes(writer_.restore(screen));
    writeFully(frame);
  }

  TerminalSize size() const {
    winsize window{};
    if (::ioctl(descriptor_, TIOCGWINSZ, &window) != 0 || window.ws_row == 0 ||
        window.ws_col == 0) {
      // A terminal that does not say is taken to have the screen's size.
      return {};
    }
    return {window.ws_row, window.ws_col};
  }

  // Every byte the terminal has for us now, without waiting.
  void readAvailable() {
    if (hungUp_) return;
    for (;;) {
      pollfd wait{descriptor_, POLLIN, 0};
      if (::poll(&wait, 1, 0) <= 0 || (wait.revents & POLLIN) == 0) {
        if ((wait.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hungUp_ = true;
        return;
      }
      char bytes[256];
      const ssize_t count = ::read(descriptor_, bytes, sizeof bytes);
      if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (count <= 0) {
        hungUp_ = true;
        return;
      }
      const std::string_view typed(bytes, static_cast<std::size_t>(count));
      // Behind the notice, Ctrl+C leaves (see the top of this file).
      if (signals_ && shown_ && writer_.tooSmall() && typed.find('\x03') != typed.npos) {
        ::raise(SIGINT);
      }
      decoder_.feed(typed, now());
    }
  }

  void writeFully(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0 && errno == EAGAIN) {
        pollfd wait{descriptor_, POLLOUT, 0};
        ::poll(&wait, 1, -1);
        continue;
      }
      if (written <= 0) return;  // the terminal is gone
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  int descriptor_;
  bool owned_;
  TerminalWriter writer_;
  KeyDecoder decoder_;
  std::optional<TerminalSignals> signals_;  // while the display is taken
  console::Screen lastScreen_;
  bool shown_ = false;  // whether lastScreen_ holds a presented screen
  bool hungUp_ = false;
};

// No terminal at all: the screen model is kept by the console, nothing is
// drawn, and no key ever comes (the keyboard then reads standard input).
class HeadlessTerminal final : public Terminal {
 public:
  void present(const console::Screen&) override {}
  void ringBell() override {}
  std::optional<console::KeyEvent> takeKey() override { return std::nullopt; }
  // Nothing to wait for: sleeps until a signal comes.
  void awaitKey() override { ::pause(); }
  void discardTypeAhead() override {}
  void takeDisplay() override {}
  void handDisplayBack(const console::Screen&) override {}
};

// What the writer is told, from the terminal's entry, COLORTERM and the
// options; refused for a terminal that cannot place the cursor.
TerminalFeatures featuresOf(const TerminalOptions& options) {
  const std::string_view term = environment("TERM");
  const TerminalCapabilities capabilities = readTerminalCapabilities(term);
  if (!capabilities.addressable) {
    if (term.empty()) {
      throw UnusableTerminal(
          "brainteasers: TERM is not set, so the terminal's type is unknown; set TERM to it "
          "(for example TERM=xterm-256color) and start brainteasers again");
    }
    throw UnusableTerminal("brainteasers: the terminal type \"" + std::string(term) +
                           "\" cannot place the cursor; run brainteasers in a terminal that can "
                           "(such as xterm), with TERM set to that terminal's type");
  }
  // COLORTERM comes along from the terminal around GNU screen, which (before
  // version 5) drops 24-bit colours instead of passing them on.
  const std::string_view colorTerm = term.starts_with("screen") ? "" : environment("COLORTERM");
  return {options.colour ? colourModeFor(capabilities.colours, colorTerm) : ColourMode::none,
          capabilities.backgroundErase, capabilities.cursorShape};
}

std::unique_ptr<Terminal> ttyTerminal(int descriptor, bool owned,
                                      const TerminalOptions& options) {
  try {
    return std::make_unique<TtyTerminal>(descriptor, owned, featuresOf(options));
  } catch (const UnusableTerminal&) {
    if (owned) ::close(descriptor);
    throw;
  }
}

}  // namespace

std::unique_ptr<Terminal> openTerminal(const TerminalOptions& options) {
  const int controlling = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (controlling >= 0) return ttyTerminal(controlling, true, options);
  for (int standard : {STDIN_FILENO, STDOUT_FILENO}) {
    if (::isatty(standard) == 1) return ttyTerminal(standard, false, options);
  }
  return std::make_unique<HeadlessTerminal>();
}

}  // namespace platform
