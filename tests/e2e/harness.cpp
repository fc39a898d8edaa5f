#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace e2e {
namespace {

// The 16 PC text colours, by VGA palette index.
constexpr std::array<std::uint32_t, 16> vgaRgb{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// The terminal's 16 colours come in ANSI order (black, red, green, yellow,
// blue, magenta, cyan, white, then the bright ones): their VGA indexes.
constexpr std::array<int, 16> vgaOfAnsi{0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
// Where nothing set a colour, the terminal shows light grey on black.
constexpr int defaultForeground = 7;
constexpr int defaultBackground = 0;

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

std::uint32_t rgbOf(const VTermColor& color) {
  return static_cast<std::uint32_t>(color.rgb.red) << 16 |
         static_cast<std::uint32_t>(color.rgb.green) << 8 | color.rgb.blue;
}

int nearestVga(std::uint32_t rgb) {
  const auto distance = [rgb](std::uint32_t other) {
    long total = 0;
    for (int shift : {16, 8, 0}) {
      const long d = static_cast<long>((rgb >> shift) & 0xFF) - static_cast<long>((other >> shift) & 0xFF);
      total += d * d;
    }
    return total;
  };
  const auto best = std::min_element(vgaRgb.begin(), vgaRgb.end(), [&](std::uint32_t a, std::uint32_t b) {
    return distance(a) < distance(b);
  });
  return static_cast<int>(best - vgaRgb.begin());
}

struct ShownColour {
  int vga = -1;
  int index = -1;
  std::uint32_t rgb = 0;
};

// Colours 16 to 255 as xterm and its kin show them (libvterm's own cube
// differs): a 6 x 6 x 6 cube, then 24 greys.
std::uint32_t xtermRgb(int index) {
  if (index >= 232) {
    const auto grey = static_cast<std::uint32_t>(8 + 10 * (index - 232));
    return grey << 16 | grey << 8 | grey;
  }
  constexpr std::array<std::uint32_t, 6> levels{0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
  const int cube = index - 16;
  return levels[static_cast<std::size_t>(cube / 36)] << 16 | levels[static_cast<std::size_t>(cube / 6 % 6)] << 8 |
         levels[static_cast<std::size_t>(cube % 6)];
}

ShownColour shownColour(VTermScreen* screen, VTermColor color, bool isDefault, int defaultVga) {
  if (isDefault) return {-1, -1, vgaRgb[static_cast<std::size_t>(defaultVga)]};
  ShownColour shown;
  if (VTERM_COLOR_IS_INDEXED(&color)) shown.index = color.indexed.idx;
  if (shown.index >= 16) {
    shown.rgb = xtermRgb(shown.index);
  } else {
    vterm_screen_convert_color_to_rgb(screen, &color);
    shown.rgb = rgbOf(color);
  }
  shown.vga = nearestVga(shown.rgb);
  return shown;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string hexColour(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb));
  return text;
}

// The environment of the child: ours, the terminal's defaults, then the
// caller's entries (a bare NAME removes the variable).
std::vector<std::string> childEnvironment(const std::vector<std::string>& entries) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  const auto set = [&environment](const std::string& entry) {
    const std::string name = entry.substr(0, entry.find('='));
    std::erase_if(environment, [&](const std::string& existing) {
      return existing.compare(0, name.size() + 1, name + "=") == 0;
    });
    if (entry.find('=') != std::string::npos) environment.push_back(entry);
  };
  set("TERM=xterm-256color");
  set("COLORTERM=truecolor");
  for (const std::string& entry : entries) set(entry);
  return environment;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::string readFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

}  // namespace

struct Session::State {
  pid_t pid = -1;
  int master = -1;
  int slave = -1;  // kept open so the terminal outlives the program
  termios initial{};
  VTerm* terminal = nullptr;
  VTermScreen* screen = nullptr;
  VTermState* terminalState = nullptr;
  // A second parser over the same output, for the modes libvterm keeps to
  // itself (keypad and cursor-key modes).
  VTerm* modeParser = nullptr;

  std::string output;
  int bells = 0;
  bool cursorVisible = true;
  CursorShape cursorShape = CursorShape::block;
  bool alternateScreen = false;
  bool keypadApplication = false;
  bool cursorKeysApplication = false;
  std::optional<ExitStatus> exitStatus;
  long sleepsAtLastType = 0;

  State(const std::vector<std::string>& argv, const Options& options);
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  void setUpTerminal(int rows, int columns);
  void spawn(std::vector<std::string> argv, const Options& options);
  void drain();
  void waitForOutput(std::chrono::nanoseconds timeout);
  void reap();
  // From /proc: the scheduler state letter and the voluntary context
  // switches (each one a sleep); 0 and -1 once the process is gone.
  char processState() const;
  long voluntarySleeps() const;

  static int onSetTermProp(VTermProp prop, VTermValue* value, void* user);
  static int onBell(void* user);
  static int onEscape(const char* bytes, size_t length, void* user);
  static int onCsi(const char* leader, const long arguments[], int count, const char* intermediates,
                   char command, void* user);
};

Session::State::State(const std::vector<std::string>& argv, const Options& options) {
  setUpTerminal(options.rows, options.columns);
  spawn(argv, options);
}

Session::State::~State() {
  if (pid > 0 && !exitStatus) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  if (master >= 0) close(master);
  if (slave >= 0) close(slave);
  if (terminal != nullptr) vterm_free(terminal);
  if (modeParser != nullptr) vterm_free(modeParser);
}

void Session::State::setUpTerminal(int rows, int columns) {
  terminal = vterm_new(rows, columns);
  vterm_set_utf8(terminal, 1);
  screen = vterm_obtain_screen(terminal);
  terminalState = vterm_obtain_state(terminal);
  static const VTermScreenCallbacks screenCallbacks{
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = &State::onSetTermProp,
      .bell = &State::onBell,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen, &screenCallbacks, this);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
  for (std::size_t ansi = 0; ansi < vgaOfAnsi.size(); ++ansi) {
    const std::uint32_t rgb = vgaRgb[static_cast<std::size_t>(vgaOfAnsi[ansi])];
    VTermColor colour;
    vterm_color_rgb(&colour, static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                    static_cast<std::uint8_t>(rgb));
    vterm_state_set_palette_color(terminalState, static_cast<int>(ansi), &colour);
  }

  modeParser = vterm_new(rows, columns);
  static const VTermParserCallbacks parserCallbacks{
      .text = nullptr,
      .control = nullptr,
      .escape = &State::onEscape,
      .csi = &State::onCsi,
      .osc = nullptr,
      .dcs = nullptr,
      .resize = nullptr,
  };
  vterm_parser_set_callbacks(modeParser, &parserCallbacks, this);
}

void Session::State::spawn(std::vector<std::string> argv, const Options& options) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) fail("openpty");
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  if (tcgetattr(slave, &initial) != 0) fail("tcgetattr");
  initial.c_iflag |= options.inputFlags;
  initial.c_oflag |= options.outputFlags;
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

  pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    // As a shell would start it: default signal handling, nothing blocked
    // (unless the test asks for it),
    // the pseudo-terminal as controlling terminal, then the redirections.
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal : blockedSignals) sigaddset(&blocked, signal);
    sigprocmask(SIG_SETMASK, &blocked, nullptr);
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD}) {
      std::signal(signal, SIG_DFL);
    }
    for (int signal : options.ignoredSignals) std::signal(signal, SIG_IGN);
    close(master);
    if (login_tty(slave) != 0) _exit(126);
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
      close(unreadPipe[0]);
      if (dup2(unreadPipe[1], STDOUT_FILENO) < 0) _exit(126);
      close(unreadPipe[1]);
    }
    for (int descriptor : options.closedDescriptors) close(descriptor);
    execve(argvPointers[0], argvPointers.data(), environmentPointers.data());
    _exit(127);
  }
  for (int end : unreadPipe) {
    if (end >= 0) close(end);
  }
}

void Session::State::drain() {
  std::array<char, 4096> buffer;
  for (;;) {
    const ssize_t count = read(master, buffer.data(), buffer.size());
    if (count > 0) {
      const auto length = static_cast<std::size_t>(count);
      output.append(buffer.data(), length);
      vterm_input_write(terminal, buffer.data(), length);
      vterm_input_write(modeParser, buffer.data(), length);
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    // EAGAIN: nothing more now. EIO or 0: no writer left.
    return;
  }
}

void Session::State::waitForOutput(std::chrono::nanoseconds timeout) {
  pollfd descriptor{master, POLLIN, 0};
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  const timespec limit{seconds.count(), static_cast<long>((timeout - seconds).count())};
  ppoll(&descriptor, 1, &limit, nullptr);
}

void Session::State::reap() {
  if (exitStatus) return;
  int status = 0;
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

int Session::State::onSetTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto& self = *static_cast<State*>(user);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
      self.cursorVisible = value->boolean != 0;
      break;
    case VTERM_PROP_CURSORSHAPE:
      switch (value->number) {
        case VTERM_PROP_CURSORSHAPE_BLOCK: self.cursorShape = CursorShape::block; break;
        case VTERM_PROP_CURSORSHAPE_UNDERLINE: self.cursorShape = CursorShape::underline; break;
        case VTERM_PROP_CURSORSHAPE_BAR_LEFT: self.cursorShape = CursorShape::barLeft; break;
        default: self.cursorShape = CursorShape::unknown; break;
      }
      break;
    case VTERM_PROP_ALTSCREEN:
      self.alternateScreen = value->boolean != 0;
      break;
    default:
      break;
  }
  return 1;
}

int Session::State::onBell(void* user) {
  ++static_cast<State*>(user)->bells;
  return 1;
}

int Session::State::onEscape(const char* bytes, size_t length, void* user) {
  auto& self = *static_cast<State*>(user);
  if (length != 1) return 0;
  switch (bytes[0]) {
    case '=': self.keypadApplication = true; break;   // DECKPAM
    case '>': self.keypadApplication = false; break;  // DECKPNM
    case 'c':                                         // full reset
      self.keypadApplication = false;
      self.cursorKeysApplication = false;
      break;
    default: return 0;
  }
  return 1;
}

int Session::State::onCsi(const char* leader, const long arguments[], int count, const char* intermediates,
                          char command, void* user) {
  auto& self = *static_cast<State*>(user);
  const bool privateMode = leader != nullptr && std::strcmp(leader, "?") == 0;
  const bool noIntermediates = intermediates == nullptr || intermediates[0] == '\0';
  if (!privateMode || !noIntermediates || (command != 'h' && command != 'l')) return 0;
  for (int i = 0; i < count; ++i) {
    if (CSI_ARG(arguments[i]) == 1) self.cursorKeysApplication = command == 'h';  // DECCKM
  }
  return 1;
}

Session::Session(Options options) : Session({BRAINTEASERS_BINARY}, std::move(options)) {}

Session::Session(std::vector<std::string> argv, Options options)
    : state_(std::make_unique<State>(argv, options)) {}

Session::~Session() = default;

void Session::type(std::string_view bytes) {
  State& s = *state_;
  s.sleepsAtLastType = s.voluntarySleeps();
  while (!bytes.empty()) {
    const ssize_t count = write(s.master, bytes.data(), bytes.size());
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EAGAIN) {
      // The program is not reading; keep taking its output meanwhile.
      s.drain();
      pollfd descriptor{s.master, POLLOUT, 0};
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
  vterm_set_size(s.terminal, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (ioctl(s.master, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
}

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
  if (tcflow(state_->slave, suspended ? TCOOFF : TCOON) != 0) fail("tcflow");
}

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
    if (now >= end) return false;
    state_->waitForOutput(std::min<std::chrono::nanoseconds>(end - now, recheck));
  }
}

bool Session::waitForText(int row, int column, std::string_view text, std::chrono::milliseconds deadline) {
  // Cell by cell, so blanks at the end of the text count too.
  std::string expected(text);
  return waitUntil(
      [&] {
        int rows = 0;
        int columns = 0;
        vterm_get_size(state_->terminal, &rows, &columns);
        std::string shown;
        for (int c = column; c <= columns && shown.size() < expected.size(); ++c) {
          appendUtf8(shown, cell(row, c).character);
        }
        return shown == expected;
      },
      deadline);
}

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

bool Session::waitForIdle(std::chrono::milliseconds deadline) {
  State& s = *state_;
  bool gone = false;
  const bool idle = waitUntil(
      [&] {
        s.reap();
        if (s.exitStatus) return gone = true;
        // Polling the program's side of the terminal first hands it
        // whatever typed bytes are still on their way (FIONREAD would not).
        pollfd unread{s.slave, POLLIN, 0};
        if (poll(&unread, 1, 0) < 0) fail("poll");
        return (unread.revents & POLLIN) == 0 && s.voluntarySleeps() > s.sleepsAtLastType &&
               s.processState() == 'S';
      },
      deadline);
  return idle && !gone;
}

CellView Session::cell(int row, int column) {
  State& s = *state_;
  s.drain();
  int rows = 0;
  int columns = 0;
  vterm_get_size(s.terminal, &rows, &columns);
  if (row < 1 || row > rows || column < 1 || column > columns) {
    throw std::out_of_range("cell " + std::to_string(row) + "," + std::to_string(column));
  }
  VTermScreenCell raw{};
  vterm_screen_get_cell(s.screen, VTermPos{row - 1, column - 1}, &raw);
  ShownColour foreground =
      shownColour(s.screen, raw.fg, VTERM_COLOR_IS_DEFAULT_FG(&raw.fg), defaultForeground);
  ShownColour background =
      shownColour(s.screen, raw.bg, VTERM_COLOR_IS_DEFAULT_BG(&raw.bg), defaultBackground);
  if (raw.attrs.reverse != 0) std::swap(foreground, background);
  CellView view;
  view.character = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
  view.foreground = foreground.vga;
  view.background = background.vga;
  view.blink = raw.attrs.blink != 0;
  view.foregroundIndex = foreground.index;
  view.backgroundIndex = background.index;
  view.foregroundRgb = foreground.rgb;
  view.backgroundRgb = background.rgb;
  return view;
}

int Session::rows() {
  int rows = 0;
  int columns = 0;
  vterm_get_size(state_->terminal, &rows, &columns);
  return rows;
}

int Session::columns() {
  int rows = 0;
  int columns = 0;
  vterm_get_size(state_->terminal, &rows, &columns);
  return columns;
}

std::string Session::rowText(int row) {
  int rows = 0;
  int columns = 0;
  vterm_get_size(state_->terminal, &rows, &columns);
  std::string text;
  for (int column = 1; column <= columns; ++column) appendUtf8(text, cell(row, column).character);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

CursorView Session::cursor() {
  State& s = *state_;
  s.drain();
  VTermPos position{};
  vterm_state_get_cursorpos(s.terminalState, &position);
  return {position.row + 1, position.col + 1, s.cursorVisible, s.cursorShape};
}

int Session::bells() {
  state_->drain();
  return state_->bells;
}

const std::string& Session::output() const { return state_->output; }

int Session::processId() const { return state_->pid; }

termios Session::terminalSettings() const {
  termios settings{};
  if (tcgetattr(state_->slave, &settings) != 0) fail("tcgetattr");
  return settings;
}

bool Session::alternateScreen() {
  state_->drain();
  return state_->alternateScreen;
}

bool Session::keypadApplicationMode() {
  state_->drain();
  return state_->keypadApplication;
}

bool Session::cursorKeysApplicationMode() {
  state_->drain();
  return state_->cursorKeysApplication;
}

bool Session::penIsDefault() {
  State& s = *state_;
  s.drain();
  for (VTermAttr attribute : {VTERM_ATTR_BOLD, VTERM_ATTR_UNDERLINE, VTERM_ATTR_ITALIC, VTERM_ATTR_BLINK,
                              VTERM_ATTR_REVERSE, VTERM_ATTR_STRIKE, VTERM_ATTR_FONT}) {
    VTermValue value{};
    vterm_state_get_penattr(s.terminalState, attribute, &value);
    if (value.number != 0) return false;
  }
  VTermValue foreground{};
  VTermValue background{};
  vterm_state_get_penattr(s.terminalState, VTERM_ATTR_FOREGROUND, &foreground);
  vterm_state_get_penattr(s.terminalState, VTERM_ATTR_BACKGROUND, &background);
  return VTERM_COLOR_IS_DEFAULT_FG(&foreground.color) && VTERM_COLOR_IS_DEFAULT_BG(&background.color);
}

const termios& Session::initialSettings() const { return state_->initial; }

std::string Session::svg() {
  constexpr int cellWidth = 10;
  constexpr int cellHeight = 20;
  constexpr int baseline = 15;
  constexpr int cursorThickness = 2;
  int rows = 0;
  int columns = 0;
  vterm_get_size(state_->terminal, &rows, &columns);
  std::vector<std::vector<CellView>> cells(static_cast<std::size_t>(rows));
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) cells[static_cast<std::size_t>(row - 1)].push_back(cell(row, column));
  }
  const auto at = [&](int row, int column) -> const CellView& {
    return cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
  };
  const auto rect = [](int x, int y, int width, int height, std::uint32_t rgb) {
    return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\" fill=\"" + hexColour(rgb) + "\"/>\n";
  };
  // Each character placed at its own cell, so the grid holds in any font.
  const auto text = [](int row, int firstColumn, const std::u32string& characters, std::uint32_t rgb) {
    std::string xs;
    std::string escaped;
    for (std::size_t i = 0; i < characters.size(); ++i) {
      if (i > 0) xs += ' ';
      xs += std::to_string((firstColumn - 1 + static_cast<int>(i)) * cellWidth);
      switch (characters[i]) {
        case U'&': escaped += "&amp;"; break;
        case U'<': escaped += "&lt;"; break;
        case U'>': escaped += "&gt;"; break;
        default: appendUtf8(escaped, characters[i]); break;
      }
    }
    return "<text x=\"" + xs + "\" y=\"" + std::to_string((row - 1) * cellHeight + baseline) + "\" fill=\"" +
           hexColour(rgb) + "\">" + escaped + "</text>\n";
  };

  const int width = columns * cellWidth;
  const int height = rows * cellHeight;
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
                    std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                    std::to_string(height) + "\">\n<g shape-rendering=\"crispEdges\">\n";
  for (int row = 1; row <= rows; ++row) {
    // One rectangle per run of cells with the same background.
    for (int start = 1; start <= columns;) {
      int end = start + 1;
      while (end <= columns && at(row, end).backgroundRgb == at(row, start).backgroundRgb) ++end;
      out += rect((start - 1) * cellWidth, (row - 1) * cellHeight, (end - start) * cellWidth, cellHeight,
                  at(row, start).backgroundRgb);
      start = end;
    }
  }
  out += "</g>\n<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"16\" "
         "xml:space=\"preserve\">\n";
  for (int row = 1; row <= rows; ++row) {
    // One text per run of characters in one colour; blanks, whose colour
    // does not show, join any run.
    for (int start = 1; start <= columns;) {
      if (at(row, start).character == U' ') {
        ++start;
        continue;
      }
      const std::uint32_t colour = at(row, start).foregroundRgb;
      int end = start;  // one past the last character of the run
      for (int column = start; column <= columns; ++column) {
        const CellView& next = at(row, column);
        if (next.character == U' ') continue;
        if (next.foregroundRgb != colour) break;
        end = column + 1;
      }
      std::u32string characters;
      for (int column = start; column < end; ++column) characters += at(row, column).character;
      out += text(row, start, characters, colour);
      start = end;
    }
  }
  out += "</g>\n";

  const CursorView shown = cursor();
  if (shown.visible && shown.row <= rows && shown.column <= columns) {
    const CellView& under = at(shown.row, shown.column);
    const int x = (shown.column - 1) * cellWidth;
    const int y = (shown.row - 1) * cellHeight;
    switch (shown.shape) {
      case CursorShape::underline:
        out += rect(x, y + cellHeight - cursorThickness, cellWidth, cursorThickness, under.foregroundRgb);
        break;
      case CursorShape::barLeft:
        out += rect(x, y, cursorThickness, cellHeight, under.foregroundRgb);
        break;
      case CursorShape::block:
      case CursorShape::unknown:
        // The cell in reverse, as a terminal shows a block cursor.
        out += rect(x, y, cellWidth, cellHeight, under.foregroundRgb);
        if (under.character != U' ') {
          out += "<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"16\">\n" +
                 text(shown.row, shown.column, std::u32string(1, under.character), under.backgroundRgb) + "</g>\n";
        }
        break;
    }
  }
  out += "</svg>\n";
  return out;
}

}  // namespace e2e
