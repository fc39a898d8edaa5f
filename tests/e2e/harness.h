#pragma once
// The end-to-end harness: the real brainteasers binary in a pseudo-terminal,
// its output fed to libvterm, and the screen read back cell by cell.
//
// Nothing here sleeps for a fixed time: every wait polls the pseudo-terminal
// until a condition holds or a deadline passes.

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

struct Options {
  int rows = 25;
  int columns = 80;
  // Extra NAME=VALUE entries for the program's environment (TERM defaults
  // to xterm-256color and COLORTERM to truecolor unless given here, and
  // SSH_CONNECTION and SSH_TTY are removed). A bare NAME removes that
  // variable. The rest is the harness's own environment.
  std::vector<std::string> environment;
  // Standard input or output redirected from or to a file instead of the
  // terminal.
  std::optional<std::string> standardInputFile;
  std::optional<std::string> standardOutputFile;
  // Standard output a pipe that no one reads: its reading end is closed.
  bool standardOutputToClosedPipe = false;
  // Standard descriptors closed at the start (as by <&- or >&-).
  std::vector<int> closedDescriptors;
  // Signals ignored at the start (as nohup ignores SIGHUP).
  std::vector<int> ignoredSignals;
  // Terminal settings the user had before the start, set on top of the
  // pseudo-terminal's defaults.
  tcflag_t inputFlags = 0;
  tcflag_t outputFlags = 0;
  // Signals blocked when the program starts (a parent may leave them so).
  std::vector<int> blockedSignals;
  // Off: the pseudo-terminal is only the standard handles, not the
  // program's controlling terminal, so its hang-up sends no SIGHUP.
  bool controllingTerminal = true;
  // The most descriptors the program may have open (as `ulimit -n`).
  std::optional<int> openFileLimit;
};

// A colour as the VGA palette index 0 to 15 it shows (the harness maps the
// terminal's colour back to the palette), or -1 for the terminal default.
struct CellView {
  char32_t character = U' ';
  int foreground = -1;
  int background = -1;
  bool blink = false;
  // How the terminal was told the colour: its palette index (0 to 255) when
  // given as one, -1 when given as RGB or left at the default; and the RGB
  // value (0xRRGGBB) the terminal shows, the default colours being VGA
  // light grey on black.
  int foregroundIndex = -1;
  int backgroundIndex = -1;
  std::uint32_t foregroundRgb = 0;
  std::uint32_t backgroundRgb = 0;
};

enum class CursorShape { block, underline, barLeft, unknown };

struct CursorView {
  int row = 1;     // 1-based
  int column = 1;  // 1-based
  bool visible = true;
  CursorShape shape = CursorShape::block;
};

struct ExitStatus {
  bool exited = false;  // ended by exit(), with code
  int code = 0;
  int signal = 0;  // ended by this signal
};

class Session {
 public:
  // Starts the brainteasers binary.
  explicit Session(Options options = {});
  // Starts another program (argv[0] a path) the same way.
  Session(std::vector<std::string> argv, Options options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Types bytes into the terminal as a keyboard would.
  void type(std::string_view bytes);
  void resize(int rows, int columns);
  void sendSignal(int signal);
  // Stops or restarts the terminal's output, as Scroll Lock or a stalled
  // link does: meanwhile the program's writes to the terminal wait.
  void suspendOutput(bool suspended);
  // Closes the terminal's far end, as a terminal window closed or a link
  // dropped: the program's side hangs up. The screen and the modes can no
  // longer be read back.
  void hangUp();

  // Polls until the predicate holds; false when the deadline passes first.
  bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds deadline = 5s);
  // Polls until the row shows the text from the column on (UTF-8).
  bool waitForText(int row, int column, std::string_view text, std::chrono::milliseconds deadline = 5s);
  // Polls until some row of the text window (rows 1 to 24) shows the text.
  bool waitForLine(std::string_view text, std::chrono::milliseconds deadline = 5s);
  // Polls until the program has ended, or the deadline passes.
  std::optional<ExitStatus> waitForExit(std::chrono::milliseconds deadline = 5s);
  // Polls until the program has read every byte typed so far, has gone to
  // sleep since the last type() and sleeps now: it has dealt with the keys
  // (a key that changes nothing leaves no other trace to wait for).
  bool waitForIdle(std::chrono::milliseconds deadline = 5s);

  // The terminal's size now.
  int rows();
  int columns();
  // The screen as libvterm shows it now (after reading what is pending).
  CellView cell(int row, int column);
  std::string rowText(int row);  // UTF-8, trailing blanks removed
  CursorView cursor();
  int bells();
  // Every byte the program wrote to the terminal.
  const std::string& output() const;
  int processId() const;

  // The terminal's modes as the program left them: the termios settings of
  // the pseudo-terminal, and what libvterm tracks of the terminal's state.
  termios terminalSettings() const;
  bool alternateScreen();
  bool keypadApplicationMode();
  bool cursorKeysApplicationMode();
  // Whether the pen for the next character has every attribute off and the
  // default colours, as after SGR 0.
  bool penIsDefault();

  // The termios settings the pseudo-terminal started with.
  const termios& initialSettings() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace e2e
