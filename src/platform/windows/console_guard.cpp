#include "platform/windows/console_guard.h"

#include <atomic>
#include <csignal>
#include <cstdint>

namespace platform::windows {
namespace {

// The program's one global: what the handlers need. It is set before they
// are installed; while they are, only the atomics change.
struct GuardState {
  FoundConsole found;
  bool keysFromConsole = true;
  std::atomic<bool> taken{false};    // the console still has the run's settings
  std::atomic<LONG> finalCursor{0};  // COORD's two shorts, as one word
  std::atomic<unsigned> ctrlC{0};
  std::atomic<unsigned> breaks{0};
  HANDLE wake = nullptr;
  LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
  void (*previousAbort)(int) = SIG_DFL;
};

GuardState state;

LONG packed(COORD position) {
  return static_cast<LONG>(
      static_cast<std::uint16_t>(position.X) |
      (static_cast<std::uint32_t>(static_cast<std::uint16_t>(position.Y)) << 16));
}

COORD unpacked(LONG word) {
  const auto bits = static_cast<std::uint32_t>(word);
  return COORD{static_cast<SHORT>(bits & 0xFFFF), static_cast<SHORT>(bits >> 16)};
}

// Only console calls that return at once, none that takes memory: it runs
// in a crash too.
void giveConsoleBack() {
  if (!state.taken.exchange(false)) return;
  const FoundConsole& found = state.found;
  if (found.palette) {
    CONSOLE_SCREEN_BUFFER_INFOEX palette = *found.palette;
    SetConsoleScreenBufferInfoEx(found.output, &palette);
  }
  SetConsoleCursorPosition(found.output, unpacked(state.finalCursor.load()));
  SetConsoleCursorInfo(found.output, &found.cursor);
  SetConsoleMode(found.output, found.outputMode);
  SetConsoleMode(found.input, found.inputMode);
}

BOOL WINAPI onControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      if (!state.keysFromConsole) {
        // The console's own handler ends the process next.
        giveConsoleBack();
        return FALSE;
      }
      ++(event == CTRL_C_EVENT ? state.ctrlC : state.breaks);
      SetEvent(state.wake);
      return TRUE;
    default:
      // The window closes or the session ends: the process ends once this
      // returns.
      giveConsoleBack();
      return FALSE;
  }
}

LONG WINAPI onCrash(EXCEPTION_POINTERS* exception) {
  giveConsoleBack();
  return state.previousFilter != nullptr ? state.previousFilter(exception)
                                         : EXCEPTION_CONTINUE_SEARCH;
}

void onAbort(int signal) {
  giveConsoleBack();
  std::signal(signal, state.previousAbort);
  std::raise(signal);
}

}  // namespace

ConsoleGuard::ConsoleGuard(const FoundConsole& found, bool keysFromConsole) {
  state.found = found;
  state.keysFromConsole = keysFromConsole;
  state.ctrlC.store(0);
  state.breaks.store(0);
  state.wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(found.output, &info))
    state.finalCursor.store(packed(info.dwCursorPosition));
  state.taken.store(true);
  SetConsoleCtrlHandler(onControl, TRUE);
  state.previousFilter = SetUnhandledExceptionFilter(onCrash);
  state.previousAbort = std::signal(SIGABRT, onAbort);
}

ConsoleGuard::~ConsoleGuard() {
  std::signal(SIGABRT, state.previousAbort);
  SetUnhandledExceptionFilter(state.previousFilter);
  SetConsoleCtrlHandler(onControl, FALSE);
  giveConsoleBack();
  CloseHandle(state.wake);
  state.wake = nullptr;
}

void ConsoleGuard::setFinalCursor(COORD position) { state.finalCursor.store(packed(position)); }

void ConsoleGuard::giveBack() { giveConsoleBack(); }

HANDLE ConsoleGuard::wakeEvent() const { return state.wake; }

ControlKeys ConsoleGuard::takeControlKeys() {
  ResetEvent(state.wake);
  return {state.ctrlC.exchange(0), state.breaks.exchange(0)};
}

void ConsoleGuard::discardControlKeys() { takeControlKeys(); }

}  // namespace platform::windows
