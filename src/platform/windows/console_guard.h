#pragma once
// The console's settings as the run found them, given back on every way
// out: the end of the run, a window closed or the session ending (the
// console's close, log-off and shutdown events), a Ctrl+C or Ctrl+Break
// that ends the run (when the keys come from a redirected standard input,
// as the console's own handling would end it), an abort and a crash. And
// the Ctrl+C and Ctrl+Break presses the console hands its control handler,
// counted for the program's thread to take as keys.
//
// The handlers run on threads of their own (the control handler on one the
// system starts, a crash on whichever thread crashed), so what they need is
// the program's one global (see console_guard.cpp): only one ConsoleGuard
// may live at a time.

#include <windows.h>

#include <optional>

namespace platform::windows {

// What the run changes and gives back.
struct FoundConsole {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  CONSOLE_CURSOR_INFO cursor{};
  // The palette and the rest of the buffer's settings, when the run sets
  // the VGA colours.
  std::optional<CONSOLE_SCREEN_BUFFER_INFOEX> palette;
};

struct ControlKeys {
  unsigned ctrlC = 0;
  unsigned breaks = 0;
};

class ConsoleGuard {
 public:
  // Installs the handlers. With keysFromConsole off (standard input
  // redirected) Ctrl+C and Ctrl+Break end the run as the console would.
  ConsoleGuard(const FoundConsole& found, bool keysFromConsole);
  // Removes them.
  ~ConsoleGuard();
  ConsoleGuard(const ConsoleGuard&) = delete;
  ConsoleGuard& operator=(const ConsoleGuard&) = delete;

  // Where the cursor goes when the console is given back: below the
  // program's output, as the latest frame left it.
  void setFinalCursor(COORD position);
  // Gives the console back, once, whoever asks first.
  void giveBack();

  // Signalled when a control key came; takeControlKeys resets it.
  HANDLE wakeEvent() const;
  ControlKeys takeControlKeys();
  void discardControlKeys();
};

}  // namespace platform::windows
