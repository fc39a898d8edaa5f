#include "platform/posix/terminal_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform::posix {
namespace {

// Every signal whose default action ends the program (SIGKILL cannot be
// caught, the real-time signals are left to the C library, and SIGPIPE is
// ignored for the whole run: see standard_streams.h), then job control
// and resizes.
constexpr std::array handledSignals{SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGSEGV,   SIGBUS,
                                    SIGFPE,  SIGILL,  SIGABRT, SIGTRAP, SIGSYS,    SIGUSR1,
                                    SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                                    SIGPOLL, SIGTSTP, SIGCONT, SIGWINCH};
// The ones a program may be started with ignored (as nohup starts it
// ignoring SIGHUP, or a shell without job control SIGTSTP); those stay
// ignored. SIGCONT and SIGWINCH only ever tell the program to redraw.
constexpr bool mayStayIgnored(int signal) { return signal != SIGCONT && signal != SIGWINCH; }
constexpr std::size_t restoreCapacity = 64;
// Enough for the handler, under the sanitizers too.
constexpr std::size_t alternateStackBytes = 64 * 1024;

// The program's one global, with the handlers' stack below: what the
// handlers need, and what they tell the program. Handlers may run on any
// thread (a crash can happen anywhere), so the restore bytes are
// double-buffered: the program fills the buffer not in use, then switches
// `current`. Everything else is set before the handlers are installed and
// left alone while they are.
struct HandlerState {
  std::atomic<int> terminal{-1};  // -1 once the terminal is given back
  std::atomic<int> wakeRead{-1};
  std::atomic<int> wakeWrite{-1};
  termios original{};
  termios run{};
  std::array<std::array<char, restoreCapacity>, 2> restore{};
  std::array<std::atomic<std::size_t>, 2> restoreLength{};
  std::atomic<int> current{0};
  std::atomic<bool> modesTaken{false};
  std::atomic<bool> resized{false};
  std::atomic<bool> continued{false};
  std::array<struct sigaction, handledSignals.size()> previous{};
  stack_t previousStack{};
};

HandlerState state;
// The program's thread handles a signal on a stack of its own, so that a
// crash by stack overflow still gives the terminal back. It is kept apart
// from the state, whose -1s place it among the initialised data: all zeros,
// the stack takes no room in the executable and no reading at start.
std::array<char, alternateStackBytes> alternateStack;

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

sigset_t handledSet() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : handledSignals) sigaddset(&signals, signal);
  return signals;
}

// As much of the bytes as the terminal takes at once: a terminal that has
// stopped reading (a stalled link, Scroll Lock) must not hold the way out.
// The file description may be shared with whoever started the program, so
// it is non-blocking only for this write.
void writeWithoutWaiting(int descriptor, const char* bytes, std::size_t length) {
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) != 0) return;
  while (length > 0) {
    const ssize_t written = ::write(descriptor, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  ::fcntl(descriptor, F_SETFL, flags);
}

enum class RestoreBytes { write, alreadyWritten };

// Async-signal-safe: fcntl(2), write(2) and tcsetattr(3) only, none of
// which waits. The restore bytes go out before the user's settings are
// back, so that the user's output processing (olcuc, ocrnl) cannot change
// them.
void giveTerminalBack(RestoreBytes restore = RestoreBytes::write) {
  if (!state.modesTaken.exchange(false)) return;
  const int terminal = state.terminal.load();
  if (restore == RestoreBytes::write) {
    const auto buffer = static_cast<std::size_t>(state.current.load());
    writeWithoutWaiting(terminal, state.restore[buffer].data(), state.restoreLength[buffer].load());
  }
  ::tcsetattr(terminal, TCSANOW, &state.original);
}

void wakeProgram() {
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(state.wakeWrite.load(), &byte, 1);
}

void setDefault(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void onSignal(int signal);

void install(int signal) {
  struct sigaction action {};
  action.sa_handler = onSignal;
  // No handler interrupts another: the first one that runs sees the way
  // out through, and a second ending signal waits for it.
  action.sa_mask = handledSet();
  action.sa_flags = SA_RESTART | SA_ONSTACK;
  sigaction(signal, &action, nullptr);
}

// After a stop: whoever had the terminal meanwhile left its own settings
// and drew over the screen.
void takeTerminalAgain() {
  if (const int terminal = state.terminal.load(); terminal >= 0) {
    ::tcsetattr(terminal, TCSANOW, &state.run);
    state.modesTaken.store(true);
  }
  state.continued.store(true);
  wakeProgram();
}

void onSignal(int signal) {
  const int savedErrno = errno;
  switch (signal) {
    case SIGTSTP: {
      giveTerminalBack();
      // Stop as the default action would, and carry on here once
      // continued. (A process group that no shell looks after is not
      // stopped at all; then it carries on at once.)
      setDefault(SIGTSTP);
      raiseUnblocked(SIGTSTP);
      install(SIGTSTP);
      takeTerminalAgain();
      break;
    }
    case SIGCONT:
      // Continued after a stop of any kind (SIGSTOP too).
      takeTerminalAgain();
      break;
    case SIGWINCH:
      state.resized.store(true);
      wakeProgram();
      break;
    default:
      // An ending signal: end as it would have ended the program, with
      // the core dump of a crash. Raised again from here, a crash leaves a
      // core that still shows where it happened, below this frame.
      giveTerminalBack();
      setDefault(signal);
      raiseUnblocked(signal);
      break;
  }
  errno = savedErrno;
}

}  // namespace

WakePipe::WakePipe() {
  if (::pipe2(ends_, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe2");
  }
}

WakePipe::~WakePipe() {
  ::close(ends_[0]);
  ::close(ends_[1]);
}

TerminalSignals::TerminalSignals(int terminal, const termios& original, const termios& run,
                                 const WakePipe& wake) {
  state.wakeRead.store(wake.readEnd());
  state.wakeWrite.store(wake.writeEnd());
  state.terminal.store(terminal);
  state.original = original;
  state.run = run;
  state.restoreLength[0].store(0);
  state.restoreLength[1].store(0);
  state.resized.store(false);
  state.continued.store(false);
  state.modesTaken.store(true);
  stack_t alternate{};
  alternate.ss_sp = alternateStack.data();
  alternate.ss_size = alternateStack.size();
  sigaltstack(&alternate, &state.previousStack);
  for (std::size_t i = 0; i < handledSignals.size(); ++i) {
    sigaction(handledSignals[i], nullptr, &state.previous[i]);
    if (state.previous[i].sa_handler == SIG_IGN && mayStayIgnored(handledSignals[i])) continue;
    install(handledSignals[i]);
  }
}

TerminalSignals::~TerminalSignals() {
  for (std::size_t i = 0; i < handledSignals.size(); ++i) {
    sigaction(handledSignals[i], &state.previous[i], nullptr);
  }
  sigaltstack(&state.previousStack, nullptr);
  state.modesTaken.store(false);
  state.terminal.store(-1);
  state.wakeRead.store(-1);
  state.wakeWrite.store(-1);
}

void TerminalSignals::setRestoreBytes(std::string_view bytes) {
  const int next = 1 - state.current.load();
  const std::size_t length = std::min(bytes.size(), restoreCapacity - 1);
  std::memcpy(state.restore[static_cast<std::size_t>(next)].data(), bytes.data(), length);
  state.restoreLength[static_cast<std::size_t>(next)].store(length);
  state.current.store(next);
}

void TerminalSignals::giveBack() {
  // With the handlers held off meanwhile, so that the settings go back
  // once.
  const sigset_t handled = handledSet();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &handled, &before);
  giveTerminalBack(RestoreBytes::alreadyWritten);
  state.terminal.store(-1);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

int TerminalSignals::wakeDescriptor() const { return state.wakeRead.load(); }

SignalEvents TerminalSignals::takeEvents() {
  char drained[64];
  const int wake = state.wakeRead.load();
  while (wake >= 0 && ::read(wake, drained, sizeof drained) > 0) {
  }
  return {state.resized.exchange(false), state.continued.exchange(false)};
}

void takeHandledSignals() {
  const sigset_t handled = handledSet();
  pthread_sigmask(SIG_UNBLOCK, &handled, nullptr);
}

void raiseUnblocked(int signal) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, signal);
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
  ::raise(signal);
}

void holdTerminalSignalsOnThisThread() {
  // The crash signals a thread raises for itself cannot wait.
  sigset_t held = handledSet();
  for (int crash : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
    sigdelset(&held, crash);
  }
  pthread_sigmask(SIG_BLOCK, &held, nullptr);
}

}  // namespace platform::posix
