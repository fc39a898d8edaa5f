/*
 * Runs a program on a pseudo-terminal and feeds what it writes to an emulated screen that tests
 * can type at, wait on and inspect. Constructing a Session forks and executes the program; after
 * that no thread reads in the background, so output is taken in only when a method drains the
 * master side. Queries about the screen drain first, and the waits repeat draining and testing a
 * condition until a deadline. The program's end is noticed in reap, which waitForExit and
 * waitForIdle call, and destroying the Session kills a program not yet collected.
 */
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "virtual_terminal.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace e2e {
namespace {

using fixtures::Rgb;
using fixtures::vgaColours;
using testing_terminal::VirtualTerminal;

// Where nothing set a colour, the terminal shows light grey on black.
constexpr int defaultForeground = 7;
// Both defaults are positions in vgaColours(); shownColour uses them only to fill in the RGB
// value.
constexpr int defaultBackground = 0;

// Reads errno, so it must directly follow the failed call, before anything else can change the
// value.
[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// Packs the colour as 0xRRGGBB: red 170, green 0, blue 0 gives 0xAA0000.
std::uint32_t hexOf(Rgb rgb) {
  return static_cast<std::uint32_t>(rgb.red) << 16 | static_cast<std::uint32_t>(rgb.green) << 8 | rgb.blue;
}

// Takes the smallest squared distance over the three channels. When two entries are equally near,
// the lower position wins, because min_element returns the first smallest.
int nearestVga(Rgb rgb) {
  const auto distance = [rgb](Rgb other) {
    const auto square = [](int a, int b) { return static_cast<long>(a - b) * (a - b); };
    return square(rgb.red, other.red) + square(rgb.green, other.green) + square(rgb.blue, other.blue);
  };
  const auto best = std::min_element(vgaColours().begin(), vgaColours().end(),
                                     [&](Rgb a, Rgb b) { return distance(a) < distance(b); });
  return static_cast<int>(best - vgaColours().begin());
}

// How a cell's colour is described: vga is -1 for the terminal's default colour, index is -1
// unless the program chose the colour by palette number, and rgb is filled in either way.
struct ShownColour {
  int vga = -1;
  int index = -1;
  std::uint32_t rgb = 0;
};

// The caller says whether the colour is a default, since libvterm has separate tests for
// foreground and background.
ShownColour shownColour(const VirtualTerminal& terminal, VTermColor color, bool isDefault, int defaultVga) {
  // vga stays -1 here even though an RGB value is given, so a test can tell a default light grey
  // from one the program set.
  if (isDefault) return {-1, -1, hexOf(vgaColours()[static_cast<std::size_t>(defaultVga)])};
  ShownColour shown;
  if (VTERM_COLOR_IS_INDEXED(&color)) shown.index = color.indexed.idx;
  const Rgb rgb = terminal.rgbOf(color);
  shown.rgb = hexOf(rgb);
  shown.vga = nearestVga(rgb);
  return shown;
}

// The environment of the child: ours, the terminal's defaults, then the
// caller's entries (a bare NAME removes the variable).
std::vector<std::string> childEnvironment(const std::vector<std::string>& entries) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  // Replaces a variable instead of adding a second entry of the same name. The comparison includes
  // the equals sign, so setting TERM leaves TERMINFO alone. An entry without that sign is its own
  // name: it removes the variable and adds nothing.
  const auto set = [&environment](const std::string& entry) {
    const std::string name = entry.substr(0, entry.find('='));
    std::erase_if(environment,
                  [&](const std::string& existing) { return existing.compare(0, name.size() + 1, name + "=") == 0; });
    if (entry.find('=') != std::string::npos) environment.push_back(entry);
  };
  set("TERM=xterm-256color");
  set("COLORTERM=truecolor");
  // Run from an SSH session, the tests still see a local one.
  set("SSH_CONNECTION");
  set("SSH_TTY");
  // The caller's entries come last so that they win: "TERM=linux" replaces the default set above.
  for (const std::string& entry : entries) set(entry);
  return environment;
}

// The pointers borrow the strings' storage, so the texts must neither change nor go away while
// they are in use. The null pointer at the end is what execve stops at.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// A file that cannot be opened gives an empty string; processState relies on that once the process
// is gone.
std::string readFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

}  // namespace

// Owns the child process and both ends of the pseudo-terminal. Copying is ruled out because two
// owners would close the same descriptors and wait for the same child.
struct Session::State {
  pid_t pid = -1;
  int master = -1;
  int slave = -1;  // kept open so the terminal outlives the program
  termios initial{};
  VirtualTerminal terminal;

  std::string output;
  std::optional<ExitStatus> exitStatus;
  // The sleep count read just before the last typing; waitForIdle wants to see a higher one.
  long sleepsAtLastType = 0;

  State(const std::vector<std::string>& argv, const Options& options);
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  void spawn(std::vector<std::string> argv, const Options& options);
  void drain();
  void waitForOutput(std::chrono::nanoseconds timeout);
  void reap();
  // From /proc: the scheduler state letter and the voluntary context
  // switches (each one a sleep); 0 and -1 once the process is gone.
  char processState() const;
  long voluntarySleeps() const;
};

Session::State::State(const std::vector<std::string>& argv, const Options& options)
    : terminal(options.rows, options.columns) {
  spawn(argv, options);
}

Session::State::~State() {
  // Once reap has collected the child, its process id may belong to another process, so nothing is
  // killed then. Otherwise the blocking waitpid after SIGKILL keeps a zombie from staying behind.
  if (pid > 0 && !exitStatus) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  if (master >= 0) close(master);
  if (slave >= 0) close(slave);
}

// Opens the pseudo-terminal, prepares its settings and starts the program on it. Failures before
// the fork or of the fork throw; failures in the child can only show as exit code 126 for the
// setup and 127 for the execution.
void Session::State::spawn(std::vector<std::string> argv, const Options& options) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) fail("openpty");
  // The program must not inherit these two descriptors. The copies made on its standard
  // descriptors do not carry the flag and stay open.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  // drain reads until nothing is left and type must not hang on a full input queue; both depend on
  // getting EAGAIN instead of blocking.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  if (tcgetattr(slave, &initial) != 0) fail("tcgetattr");
  initial.c_iflag |= options.inputFlags;
  initial.c_oflag |= options.outputFlags;
  // tcsetattr succeeds when it could apply any of the changes, so the settings are read back:
  // initial holds what the terminal really has.
  if (tcsetattr(slave, TCSANOW, &initial) != 0 || tcgetattr(slave, &initial) != 0) fail("tcsetattr");

  // Everything the child needs is built before the fork.
  std::vector<std::string> environment = childEnvironment(options.environment);
  std::vector<char*> environmentPointers = pointersTo(environment);
  std::vector<char*> argvPointers = pointersTo(argv);
  const char* inputFile = options.standardInputFile ? options.standardInputFile->c_str() : nullptr;
  const char* outputFile = options.standardOutputFile ? options.standardOutputFile->c_str() : nullptr;
  int unreadPipe[2] = {-1, -1};
  if (options.standardOutputToClosedPipe && pipe(unreadPipe) != 0) fail("pipe");
  const std::vector<int> blockedSignals = options.blockedSignals;
  const std::optional<int> openFileLimit = options.openFileLimit;

  pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    // As a shell would start it: default signal handling, nothing blocked
    // (unless the test asks for it),
    // the pseudo-terminal as controlling terminal, then the redirections.
    sigset_t blocked;
    // The mask replaces the inherited one, because a signal blocked in the test runner would stay
    // blocked across execve.
    sigemptyset(&blocked);
    for (int signal : blockedSignals) sigaddset(&blocked, signal);
    sigprocmask(SIG_SETMASK, &blocked, nullptr);
    // An ignored signal also stays ignored across execve, so each is put back to its default
    // first.
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD}) {
      std::signal(signal, SIG_DFL);
    }
    // After the loop above, which would otherwise undo it.
    for (int signal : options.ignoredSignals) std::signal(signal, SIG_IGN);
    close(master);
    if (options.controllingTerminal) {
      // login_tty starts a new session, makes the slave its controlling terminal and puts it on
      // descriptors 0, 1 and 2. _exit leaves without running the test runner's exit handlers or
      // writing out its copied buffers.
      if (login_tty(slave) != 0) _exit(126);
    } else {
      // A new session has no controlling terminal, yet the three standard descriptors still lead
      // to the pseudo-terminal.
      if (setsid() < 0) _exit(126);
      for (int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (dup2(slave, standard) < 0) _exit(126);
      }
      close(slave);
    }
    // The redirections follow the terminal setup, which would overwrite descriptors 0 and 1.
    if (inputFile != nullptr) {
      const int fd = open(inputFile, O_RDONLY);
      if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) _exit(126);
      close(fd);
    }
    if (outputFile != nullptr) {
      const int fd = open(outputFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(126);
      close(fd);
    }
    if (unreadPipe[1] >= 0) {
      // With this read end closed here and the parent's copy closed below, nobody can read the
      // pipe, and a write to it fails with EPIPE or raises SIGPIPE.
      close(unreadPipe[0]);
      if (dup2(unreadPipe[1], STDOUT_FILENO) < 0) _exit(126);
      close(unreadPipe[1]);
    }
    // Last among the descriptor changes, so that a standard descriptor closed on request is not
    // opened again by a redirection.
    for (int descriptor : options.closedDescriptors) close(descriptor);
    if (openFileLimit) {
      // Only the standard descriptors count against the limit, not those
      // the test runner left open.
      close_range(3, ~0U, 0);
      // The hard limit is lowered along with the soft one, so an unprivileged program cannot raise
      // it again.
      const rlimit limit{static_cast<rlim_t>(*openFileLimit), static_cast<rlim_t>(*openFileLimit)};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
    }
    // execve returns only when it fails.
    execve(argvPointers[0], argvPointers.data(), environmentPointers.data());
    _exit(127);
  }
  for (int end : unreadPipe) {
    if (end >= 0) close(end);
  }
}

// Takes everything the program has written so far, without waiting. The bytes go both into the raw
// record and through the emulator, so the two always cover the same output.
void Session::State::drain() {
  std::array<char, 4096> buffer;
  for (;;) {
    const ssize_t count = read(master, buffer.data(), buffer.size());
    if (count > 0) {
      const auto length = static_cast<std::size_t>(count);
      output.append(buffer.data(), length);
      terminal.feed(std::string_view(buffer.data(), length));
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    // EAGAIN: nothing more now. EIO or 0: no writer left.
    return;
  }
}

// Returns at the first output or at the timeout. The result is not looked at, because waitUntil
// checks its condition again in either case, also after an interrupting signal.
void Session::State::waitForOutput(std::chrono::nanoseconds timeout) {
  pollfd descriptor{master, POLLIN, 0};
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  // Whole seconds and the rest are passed separately: 1.5 ms becomes 0 s and 1,500,000 ns.
  const timespec limit{seconds.count(), static_cast<long>((timeout - seconds).count())};
  ppoll(&descriptor, 1, &limit, nullptr);
}

// Collects the exit status without blocking, and only once: a second waitpid for the same child
// would fail.
void Session::State::reap() {
  if (exitStatus) return;
  int status = 0;
  // waitpid gives 0 while the program is still running.
  if (waitpid(pid, &status, WNOHANG) != pid) return;
  ExitStatus ended;
  if (WIFEXITED(status)) {
    ended.exited = true;
    ended.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    ended.signal = WTERMSIG(status);
  }
  exitStatus = ended;
  // Whatever the program wrote before it ended is still in the terminal.
  drain();
}

char Session::State::processState() const {
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  // The command name in parentheses may hold blanks; the state follows it.
  const std::size_t end = stat.rfind(')');
  // In "12 (a b) S 1" the letter stands two places after the last closing parenthesis, past one
  // blank.
  if (end == std::string::npos || end + 2 >= stat.size()) return 0;
  return stat[end + 2];
}

long Session::State::voluntarySleeps() const {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string key = "voluntary_ctxt_switches:";
  while (std::getline(status, line)) {
    if (line.compare(0, key.size(), key) == 0) return std::stol(line.substr(key.size()));
  }
  return -1;
}

Session::Session(Options options) : Session({BRAINTEASERS_BINARY}, std::move(options)) {}

Session::Session(std::vector<std::string> argv, Options options) : state_(std::make_unique<State>(argv, options)) {}

// Defined here, where State is complete, as the unique_ptr must be able to delete it.
Session::~Session() = default;

void Session::type(std::string_view bytes) {
  State& s = *state_;
  // Read before the first byte is written. Read afterwards, it could already include the sleep
  // that follows the program's handling of the input, and waitForIdle would wait for one more.
  s.sleepsAtLastType = s.voluntarySleeps();
  while (!bytes.empty()) {
    const ssize_t count = write(s.master, bytes.data(), bytes.size());
    if (count > 0) {
      // A write may take only part of the bytes; the loop goes on with the rest.
      bytes.remove_prefix(static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EAGAIN) {
      // The program is not reading; keep taking its output meanwhile.
      s.drain();
      pollfd descriptor{s.master, POLLOUT, 0};
      // Waits at most 1 ms for room, then tries again and drains again, so a program blocked on
      // its own output can get back to reading.
      poll(&descriptor, 1, 1);
    } else if (count < 0 && errno != EINTR) {
      fail("write to the terminal");
    }
  }
}

void Session::resize(int rows, int columns) {
  State& s = *state_;
  // Output written before the resize is read at the old size.
  s.drain();
  // The emulator changes size before the program is told, so whatever the program draws in answer
  // is read at the new size.
  s.terminal.resize(rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // Setting a different size makes the kernel send SIGWINCH to the terminal's foreground process
  // group.
  if (ioctl(s.master, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
}

// Output is drained one last time, as it cannot be read afterwards. The descriptors become -1,
// which keeps the destructor from closing them again; waitForExit still works, because poll
// ignores a negative descriptor and simply waits out its timeout.
void Session::hangUp() {
  State& s = *state_;
  s.drain();
  // Closing the far end hangs the program's side up; the harness's own
  // descriptor of that side goes too, as nothing is left to read back.
  for (int* end : {&s.master, &s.slave}) {
    if (*end >= 0) close(*end);
    *end = -1;
  }
}

void Session::sendSignal(int signal) {
  if (kill(state_->pid, signal) != 0) fail("kill");
}

void Session::suspendOutput(bool suspended) {
  // Stops output on the program's side as Ctrl-S would; what it writes meanwhile does not reach
  // the emulator until output is resumed.
  if (tcflow(state_->slave, suspended ? TCOOFF : TCOON) != 0) fail("tcflow");
}

// The basis of the other waits. The predicate runs at least once, even with a deadline of zero,
// and always on freshly drained output.
bool Session::waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds deadline) {
  using Clock = std::chrono::steady_clock;
  // Conditions that no output announces (the process ending or going to
  // sleep) are looked at again at least every millisecond.
  constexpr std::chrono::nanoseconds recheck = 1ms;
  const Clock::time_point end = Clock::now() + deadline;
  for (;;) {
    state_->drain();
    if (predicate()) return true;
    const Clock::time_point now = Clock::now();
    // Checked only after the predicate, so a condition that came true during the last wait still
    // counts.
    if (now >= end) return false;
    state_->waitForOutput(std::min<std::chrono::nanoseconds>(end - now, recheck));
  }
}

// The row must show the text exactly from the given column on. Lengths are compared in UTF-8
// bytes, and a text that runs past the last column never matches.
bool Session::waitForText(int row, int column, std::string_view text, std::chrono::milliseconds deadline) {
  // Cell by cell, so blanks at the end of the text count too.
  std::string expected(text);
  return waitUntil(
      [&] {
        std::string shown;
        for (int c = column; c <= columns() && shown.size() < expected.size(); ++c) {
          testing_terminal::appendUtf8(shown, cell(row, c).character);
        }
        return shown == expected;
      },
      deadline);
}

// Looks for the text anywhere in rows 1 to 24, so the terminal needs at least that many; row 25 is
// left out. Blanks at the end of a row are trimmed before the search.
bool Session::waitForLine(std::string_view text, std::chrono::milliseconds deadline) {
  return waitUntil(
      [&] {
        for (int row = 1; row <= 24; ++row) {
          if (rowText(row).find(text) != std::string::npos) return true;
        }
        return false;
      },
      deadline);
}

// Gives an empty optional when the program is still running at the deadline.
std::optional<ExitStatus> Session::waitForExit(std::chrono::milliseconds deadline) {
  State& s = *state_;
  waitUntil(
      [&] {
        s.reap();
        return s.exitStatus.has_value();
      },
      deadline);
  return s.exitStatus;
}

// Idle means that the program has read what was typed, has gone to sleep since, and is asleep now.
// A program that ends instead gives false.
bool Session::waitForIdle(std::chrono::milliseconds deadline) {
  State& s = *state_;
  bool gone = false;
  const bool idle = waitUntil(
      [&] {
        s.reap();
        // The assignment ends the wait at once, and the last line then turns the result into
        // false.
        if (s.exitStatus) return gone = true;
        // Polling the program's side of the terminal first hands it
        // whatever typed bytes are still on their way (FIONREAD would not).
        pollfd unread{s.slave, POLLIN, 0};
        if (poll(&unread, 1, 0) < 0) fail("poll");
        // The sleeping state alone would not do: right after typing, the program may still be in
        // the sleep it was in before the bytes arrived.
        return (unread.revents & POLLIN) == 0 && s.voluntarySleeps() > s.sleepsAtLastType && s.processState() == 'S';
      },
      deadline);
  return idle && !gone;
}

CellView Session::cell(int row, int column) {
  State& s = *state_;
  s.drain();
  // Rows and columns count from 1, up to the emulator's current size.
  if (row < 1 || row > s.terminal.rows() || column < 1 || column > s.terminal.columns()) {
    throw std::out_of_range("cell " + std::to_string(row) + "," + std::to_string(column));
  }
  const VirtualTerminal::Cell raw = s.terminal.cell(row, column);
  ShownColour foreground =
      shownColour(s.terminal, raw.foreground, VTERM_COLOR_IS_DEFAULT_FG(&raw.foreground), defaultForeground);
  ShownColour background =
      shownColour(s.terminal, raw.background, VTERM_COLOR_IS_DEFAULT_BG(&raw.background), defaultBackground);
  // Swapped after both are resolved, so a reversed default cell reports black as its foreground
  // RGB and light grey as its background RGB, with vga still -1 for both.
  if (raw.reverse) std::swap(foreground, background);
  CellView view;
  view.character = raw.character;
  view.foreground = foreground.vga;
  view.background = background.vga;
  view.blink = raw.blink;
  view.foregroundIndex = foreground.index;
  view.backgroundIndex = background.index;
  view.foregroundRgb = foreground.rgb;
  view.backgroundRgb = background.rgb;
  return view;
}

int Session::rows() { return state_->terminal.rows(); }

int Session::columns() { return state_->terminal.columns(); }

std::string Session::rowText(int row) {
  std::string text;
  for (int column = 1; column <= columns(); ++column) {
    testing_terminal::appendUtf8(text, cell(row, column).character);
  }
  // In a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

CursorView Session::cursor() {
  State& s = *state_;
  s.drain();
  const VirtualTerminal::Cursor position = s.terminal.cursor();
  CursorShape shape = CursorShape::unknown;
  // A shape other than these three is reported as unknown.
  switch (s.terminal.cursorShape()) {
    case VTERM_PROP_CURSORSHAPE_BLOCK: shape = CursorShape::block; break;
    case VTERM_PROP_CURSORSHAPE_UNDERLINE: shape = CursorShape::underline; break;
    case VTERM_PROP_CURSORSHAPE_BAR_LEFT: shape = CursorShape::barLeft; break;
    default: break;
  }
  return {position.row, position.column, s.terminal.cursorVisible(), shape};
}

int Session::bells() {
  state_->drain();
  return state_->terminal.bells();
}

// Does not drain: it holds the output up to the last call that did, such as a wait or a look at
// the screen.
const std::string& Session::output() const { return state_->output; }

int Session::processId() const { return state_->pid; }

// Asks the harness's own descriptor of the program's side, so the settings can still be read after
// the program has ended, though not after hangUp, when this throws.
termios Session::terminalSettings() const {
  termios settings{};
  if (tcgetattr(state_->slave, &settings) != 0) fail("tcgetattr");
  return settings;
}

bool Session::alternateScreen() {
  state_->drain();
  return state_->terminal.alternateScreen();
}

bool Session::keypadApplicationMode() {
  state_->drain();
  return state_->terminal.keypadApplicationMode();
}

bool Session::cursorKeysApplicationMode() {
  state_->drain();
  return state_->terminal.cursorKeysApplicationMode();
}

bool Session::penIsDefault() {
  state_->drain();
  return state_->terminal.penIsDefault();
}

// The settings with the options' extra flags applied, as they stood before the program started;
// comparing them with terminalSettings shows whether the program restored the terminal.
const termios& Session::initialSettings() const { return state_->initial; }

}  // namespace e2e
