// The controlling terminal as display, key source and hand-over.
//
// The terminal is /dev/tty, whatever the standard handles are; failing
// that, standard input or output if one is a terminal; failing that, a
// headless stand-in. For the run the terminal's settings become raw enough
// that every key arrives as typed and every byte goes out as written: no
// signals from the keyboard (Ctrl+C is 3, Ctrl+Z 26), no line editing or
// echo, no flow control (Ctrl+S, Ctrl+Q), no literal-next (Ctrl+V), no
// translation of input (Enter is 13, bytes keep their eighth bit) and no
// processing of output (the writer's CR and LF mean just themselves).
// Whatever the user had set of these is neutralised for the run. Only when
// the keys come from a redirected standard input does the terminal keep
// its own signal keys, so that Ctrl+C and Ctrl+\ still end the run. The
// settings are taken without flushing type-ahead and given back exactly,
// on every way out.
//
// While the terminal is too small and the writer shows its notice, keys
// wait in the type-ahead for the screen to be seen again; only Ctrl+C acts,
// ending the program as SIGINT does (the notice says so).

#include "platform/posix/terminal.h"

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
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "console/clock.h"
#include "platform/posix/standard_streams.h"
#include "platform/posix/terminal_signals.h"
#include "platform/posix/terminfo.h"
#include "terminal/cursor_shape_support.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_writer.h"

namespace platform::posix {
namespace {

std::chrono::nanoseconds now() { return std::chrono::steady_clock::now().time_since_epoch(); }

std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

// The user's settings with what the run depends on put into a known
// state; control characters, speeds and the line's own settings are left
// alone.
termios runSettings(termios settings, bool keysFromTerminal) {
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  if (keysFromTerminal) settings.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  // A break on the line is no key (nor, with BRKINT, a Ctrl+C).
  settings.c_iflag &= ~static_cast<tcflag_t>(BRKINT | IGNCR | INLCR | ICRNL | ISTRIP | PARMRK |
                                             INPCK | IXON | IXOFF | IXANY);
  settings.c_iflag |= IGNBRK;
#ifdef IUCLC
  settings.c_iflag &= ~static_cast<tcflag_t>(IUCLC);
#endif
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

class TtyTerminal final : public Terminal {
 public:
  TtyTerminal(int descriptor, bool owned, terminal::TerminalFeatures features)
      : descriptor_(descriptor), owned_(owned), writer_(features) {}

  ~TtyTerminal() override {
    // A run that ends without handing the display back still leaves the
    // terminal as it found it.
    giveBack();
    if (owned_) ::close(descriptor_);
  }
  TtyTerminal(const TtyTerminal&) = delete;
  TtyTerminal& operator=(const TtyTerminal&) = delete;

  void present(const console::Screen& screen) override {
    // A model already on show costs neither a plan nor a write.
    const bool changed = !onShow(screen);
    if (!changed && bellsHeld_ == 0) return;
    std::string bytes = changed ? frameFor(screen) : std::string();
    bytes.append(bellsHeld_, '\a');
    bellsHeld_ = 0;
    writeFully(bytes);
  }

  // The bell is held until the program next waits and goes out with that
  // update, one BEL for each: the bells of a paste that overfills a line,
  // one for each refused batch, then cost one write instead of one each.
  // Nothing is shown in between, so the bells are heard with the screen
  // they belong to.
  void ringBell(const console::Screen&) override { ++bellsHeld_; }

  void sleepFor(console::Clock& clock, std::chrono::nanoseconds duration) override {
    if (!signals_) {
      clock.sleepFor(duration);
      return;
    }
    // Only the signals' events wake the sleep, to draw again; keys typed
    // meanwhile stay where they are for the next reader.
    console::sleepInWaits(clock, duration, [this](int timeoutMilliseconds) {
      pollfd wake{signals_->wakeDescriptor(), POLLIN, 0};
      if (::poll(&wake, 1, timeoutMilliseconds) > 0 && (wake.revents & POLLIN) != 0) {
        redrawAfterEvents();
      }
    });
  }

  std::optional<console::KeyEvent> takeKey() override {
    // Keys already decoded are taken without reading or looking at the clock.
    if (decoder_.hasKey() && !keysHeld()) return decoder_.take();
    if (!decoder_.hasKey()) readSome();
    expireUnfinishedKey();
    // Behind the notice keys wait for the screen to show again; the terminal
    // is still read, for a Ctrl+C.
    const bool held = keysHeld();
    if (held || !decoder_.hasKey()) readSome();
    expireUnfinishedKey();
    if (!held) {
      if (std::optional<console::KeyEvent> key = decoder_.take()) return key;
    }
    // Where a hang-up did not end the run, no key will ever come.
    if (hungUp_) return console::KeyEvent::endOfInput();
    return std::nullopt;
  }

  // Only text already decoded: the terminal is read when takeKey finds no
  // key left.
  std::size_t takeText(std::span<char> into) override {
    return keysHeld() ? 0 : decoder_.takeText(into);
  }

  void awaitKey() override {
    // A key already decoded, or bytes that may be waiting, is no reason to
    // sleep: takeKey has them at once.
    if ((decoder_.hasKey() && !keysHeld()) || input_ != Input::drained || hungUp_) return;
    int timeoutMilliseconds = -1;
    if (const std::optional<std::chrono::nanoseconds> deadline = decoder_.deadline()) {
      timeoutMilliseconds = console::waitMilliseconds(*deadline - now());
    }
    pollfd waits[2] = {{descriptor_, POLLIN, 0},
                       {signals_ ? signals_->wakeDescriptor() : -1, POLLIN, 0}};
    if (::poll(waits, 2, timeoutMilliseconds) <= 0) return;
    if ((waits[1].revents & POLLIN) != 0) redrawAfterEvents();
    if ((waits[0].revents & POLLIN) != 0) {
      input_ = Input::readable;
    } else if ((waits[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      hangUp();
    }
  }

  void discardTypeAhead() override {
    ::tcflush(descriptor_, TCIFLUSH);
    decoder_.clear();
    input_ = Input::drained;
  }

  void takeDisplay() override {
    if (signals_) return;
    termios original{};
    if (::tcgetattr(descriptor_, &original) != 0) return;
    const termios run = runSettings(original, !redirection().inputRedirected);
    signals_.emplace(descriptor_, original, run, wake_);
    ::tcsetattr(descriptor_, TCSANOW, &run);
    writer_.resize(size());
  }

  void handDisplayBack(const console::Screen& finalScreen) override {
    present(finalScreen);
    giveBack();
  }

 private:
  // The restore bytes, however long a slow terminal takes them, then the
  // settings.
  void giveBack() {
    if (!signals_) return;
    writeFully(writer_.clearOutside() + writer_.restore(lastScreen_));
    signals_->giveBack();
    signals_.reset();
  }

  // What is known of the terminal's input since the last read.
  enum class Input {
    unknown,   // a read filled the buffer: there may be more
    readable,  // poll said so: a read returns at once
    drained,   // a read took all there was: only a wait finds more
  };

  bool onShow(const console::Screen& screen) const { return shown_ && screen == lastScreen_; }

  // A resize or a stop since the last look (the wake pipe said so): the
  // size read anew, and the screen drawn again in full.
  void redrawAfterEvents() {
    const SignalEvents events = signals_->takeEvents();
    // After a stop others had the terminal.
    if (events.continued) writer_.invalidate();
    if (!events.resized && !events.continued) return;
    writer_.resize(size());
    if (shown_) writeFully(frameFor(lastScreen_));
  }

  // The restore bytes are ready before the frame goes out, so that a signal
  // that comes while it does still finds the ones that fit.
  std::string frameFor(const console::Screen& screen) {
    lastScreen_ = screen;
    shown_ = true;
    std::string frame = writer_.frame(screen);
    if (signals_) signals_->setRestoreBytes(writer_.restore(screen));
    return frame;
  }

  terminal::TerminalSize size() const {
    winsize window{};
    if (::ioctl(descriptor_, TIOCGWINSZ, &window) != 0 || window.ws_row == 0 ||
        window.ws_col == 0) {
      // A terminal that does not say is taken to have the screen's size.
      return {};
    }
    return {window.ws_row, window.ws_col};
  }

  // One read of the terminal, when the decoded keys have run out: the rest
  // of the type-ahead stays in the kernel's buffer, so however much is
  // typed, the program holds no more than one read's worth of keys.
  void readSome() {
    if (hungUp_ || input_ == Input::drained) return;
    if (input_ == Input::unknown) {
      pollfd wait{descriptor_, POLLIN, 0};
      if (::poll(&wait, 1, 0) < 0) return;
      if ((wait.revents & POLLIN) == 0) {
        input_ = Input::drained;
        if ((wait.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hangUp();
        return;
      }
    }
    char bytes[readSize];
    const ssize_t count = ::read(descriptor_, bytes, sizeof bytes);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
      input_ = errno == EINTR ? Input::unknown : Input::drained;
      return;
    }
    if (count <= 0) {
      // End of file or EIO: the terminal hung up.
      input_ = Input::drained;
      hangUp();
      return;
    }
    input_ = static_cast<std::size_t>(count) < sizeof bytes ? Input::drained : Input::unknown;
    const std::string_view typed(bytes, static_cast<std::size_t>(count));
    if (keysHeld() && typed.find('\x03') != std::string_view::npos) leaveFromNotice();
    decoder_.feed(typed, now());
  }

  // The clock is read only when a key is unfinished, not once a key.
  void expireUnfinishedKey() {
    if (decoder_.deadline()) decoder_.expire(now());
  }

  // While the notice shows, keys wait for the screen.
  bool keysHeld() const { return signals_ && shown_ && writer_.tooSmall(); }

  // Ctrl+C behind the notice ends the run as SIGINT does, blocked or not:
  // the notice offers it.
  static void leaveFromNotice() { raiseUnblocked(SIGINT); }

  // The terminal hung up and no SIGHUP has ended the run (it was blocked,
  // or no one sent it): the run ends as SIGHUP ends it. Where SIGHUP is
  // ignored the run carries on without a keyboard, every wait for a key
  // meeting the end of the input.
  void hangUp() {
    hungUp_ = true;
    raiseUnblocked(SIGHUP);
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

  // Linux keeps up to 4,096 bytes of a terminal's input: one read can take
  // all of it.
  static constexpr std::size_t readSize = 4096;

  int descriptor_;
  bool owned_;
  WakePipe wake_;
  terminal::TerminalWriter writer_;
  terminal::KeyDecoder decoder_;
  std::optional<TerminalSignals> signals_;  // while the display is taken
  console::Screen lastScreen_;
  bool shown_ = false;         // whether lastScreen_ holds a presented screen
  std::size_t bellsHeld_ = 0;  // rung since the last update
  Input input_ = Input::unknown;
  bool hungUp_ = false;
};

// No terminal at all: the screen model is kept by the console, nothing is
// drawn, and no key ever comes (the keyboard then reads standard input).
class HeadlessTerminal final : public Terminal {
 public:
  void present(const console::Screen&) override {}
  void ringBell(const console::Screen&) override {}
  void sleepFor(console::Clock& clock, std::chrono::nanoseconds duration) override {
    clock.sleepFor(duration);
  }
  std::optional<console::KeyEvent> takeKey() override { return std::nullopt; }
  // Nothing to wait for: sleeps until a signal comes.
  void awaitKey() override { ::pause(); }
  void discardTypeAhead() override {}
  void takeDisplay() override {}
  void handDisplayBack(const console::Screen&) override {}
};

// What the writer is told, from the terminal's entry, the variables that
// tell the terminal's family, COLORTERM and the options; refused for a
// terminal that cannot place the cursor.
terminal::TerminalFeatures featuresOf(const TerminalOptions& options) {
  const std::string_view term = environment("TERM");
  const terminal::TerminalCapabilities capabilities = readTerminalCapabilities(term);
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
  const bool cursorShape = terminal::sendsCursorShape(
      capabilities.cursorShape, {.term = term,
                                 .tmux = environment("TMUX"),
                                 .screenSession = environment("STY"),
                                 .kittyWindowId = environment("KITTY_WINDOW_ID"),
                                 .vteVersion = environment("VTE_VERSION"),
                                 .konsoleVersion = environment("KONSOLE_VERSION"),
                                 .xtermVersion = environment("XTERM_VERSION"),
                                 .mlterm = environment("MLTERM"),
                                 .alacrittyWindowId = environment("ALACRITTY_WINDOW_ID"),
                                 .termProgram = environment("TERM_PROGRAM"),
                                 .colorTerm = environment("COLORTERM")});
  return {options.colour ? terminal::colourModeFor(capabilities.colours, colorTerm)
                         : terminal::ColourMode::none,
          capabilities.backgroundErase, cursorShape};
}

std::unique_ptr<Terminal> ttyTerminal(int descriptor, bool owned, const TerminalOptions& options) {
  try {
    return std::make_unique<TtyTerminal>(descriptor, owned, featuresOf(options));
  } catch (const std::system_error& noPipe) {
    if (owned) ::close(descriptor);
    throw StartUpFailure(
        "brainteasers: no pipe could be opened to hear of the terminal's resizes (" +
        noPipe.code().message() + ")");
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

}  // namespace platform::posix
