// The console window as display, key source and hand-over.
//
// The console is CONIN$ and CONOUT$, whatever the standard handles are;
// without them, a headless stand-in. The screen's 80 x 25 cells are drawn
// with WriteConsoleOutputW at the top left of the window as the run finds
// it (moved up where the buffer ends sooner), row by row and only the
// columns that changed; the cells of the window right of column 80 and below
// row 25 show the border colour. When the buffer's size changes the window
// is read again and everything drawn anew. The palette becomes the VGA
// colours, and the cursor is hidden except while the model shows its mark:
// a thin underline while overwriting, the lower half of the cell while
// inserting.
//
// For the run the input gives key records, with the console's processing
// of Ctrl+C (which then comes to the control handler, as Ctrl+Break always
// does) and the window's size changes; no line editing, no echo, no mouse.
// The output keeps the console's processing, for the bell. Everything goes
// back as it was found at the end, and on every other way out (see
// console_guard.h).

#include "platform/windows/console_window.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>

#include "console/clock.h"
#include "platform/windows/console_cells.h"
#include "platform/windows/console_guard.h"
#include "platform/windows/key_records.h"

namespace platform::windows {
namespace {

// The cursor's height, in percent of the cell: two scan lines of sixteen,
// and the lower half.
constexpr DWORD thinUnderlinePercent = 12;
constexpr DWORD lowerHalfPercent = 50;

constexpr std::size_t recordsPerRead = 128;

HANDLE openConsoleHandle(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

class AttachedConsole final : public ConsoleWindow {
 public:
  AttachedConsole(HANDLE input, HANDLE output, const ConsoleOptions& options)
      : input_(input), output_(output), options_(options) {}

  ~AttachedConsole() override {
    // A run that ends without handing the display back still leaves the
    // console as it found it.
    guard_.reset();
    CloseHandle(input_);
    CloseHandle(output_);
  }
  AttachedConsole(const AttachedConsole&) = delete;
  AttachedConsole& operator=(const AttachedConsole&) = delete;

  void present(const console::Screen& screen) override {
    if (!(shown_ && screen == lastScreen_)) draw(screen);
    for (; bellsHeld_ > 0; --bellsHeld_) {
      DWORD written = 0;
      WriteConsoleW(output_, L"\a", 1, &written, nullptr);
    }
  }

  // Held until the program next waits, as the terminal holds it.
  void ringBell(const console::Screen&) override { ++bellsHeld_; }

  void sleepFor(console::Clock& clock, std::chrono::nanoseconds duration) override {
    if (!guard_) {
      clock.sleepFor(duration);
      return;
    }
    // Input that comes meanwhile is read, so that a size change is drawn at
    // once; its keys wait in the queue for the next reader.
    console::sleepInWaits(clock, duration, [this](int timeoutMilliseconds) {
      if (WaitForSingleObject(input_, static_cast<DWORD>(timeoutMilliseconds)) == WAIT_OBJECT_0) {
        readInput();
      }
    });
  }

  std::optional<console::KeyEvent> takeKey() override {
    readInput();
    if (keys_.empty()) return std::nullopt;
    const console::KeyEvent key = keys_.front();
    keys_.pop_front();
    return key;
  }

  void awaitKey() override {
    readInput();
    if (!keys_.empty() || !guard_) return;
    const HANDLE waits[] = {input_, guard_->wakeEvent()};
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  }

  void discardTypeAhead() override {
    FlushConsoleInputBuffer(input_);
    keys_.clear();
    if (guard_) guard_->discardControlKeys();
  }

  void takeDisplay() override {
    if (guard_) return;
    FoundConsole found;
    found.input = input_;
    found.output = output_;
    if (!GetConsoleMode(input_, &found.inputMode) || !GetConsoleMode(output_, &found.outputMode) ||
        !GetConsoleCursorInfo(output_, &found.cursor)) {
      return;
    }
    CONSOLE_SCREEN_BUFFER_INFOEX buffer{};
    buffer.cbSize = sizeof buffer;
    const bool bufferRead = GetConsoleScreenBufferInfoEx(output_, &buffer) != 0;
    if (bufferRead) {
      // Set back, the window's right and bottom edges count as outside it:
      // one more each, or every setting shrinks the window.
      ++buffer.srWindow.Right;
      ++buffer.srWindow.Bottom;
      foundAttribute_ = buffer.wAttributes;
      if (options_.colour) found.palette = buffer;
    }
    guard_.emplace(found, options_.keysFromConsole);
    const DWORD keptInput =
        found.inputMode & (ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE);
    SetConsoleMode(input_, keptInput | ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT);
    SetConsoleMode(output_,
                   (found.outputMode & ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_PROCESSING)) |
                       ENABLE_PROCESSED_OUTPUT);
    if (found.palette) {
      CONSOLE_SCREEN_BUFFER_INFOEX vga = *found.palette;
      const std::array<COLORREF, 16> palette = vgaPalette();
      std::copy(palette.begin(), palette.end(), vga.ColorTable);
      SetConsoleScreenBufferInfoEx(output_, &vga);
    }
    readWindow();
  }

  void handDisplayBack(const console::Screen& finalScreen) override {
    present(finalScreen);
    if (!guard_) return;
    clearOutside();
    guard_.reset();
  }

 private:
  // Every input record waiting: keys into the queue, a size change drawn.
  void readInput() {
    DWORD waiting = 0;
    while (GetNumberOfConsoleInputEvents(input_, &waiting) && waiting > 0) {
      INPUT_RECORD records[recordsPerRead];
      DWORD count = 0;
      if (!ReadConsoleInputW(input_, records, recordsPerRead, &count) || count == 0) break;
      bool resized = false;
      for (DWORD i = 0; i < count; ++i) {
        if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) resized = true;
        if (records[i].EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
        if (const std::optional<console::KeyEvent> event = keyEventOf(key)) {
          keys_.insert(keys_.end(), std::max<WORD>(key.wRepeatCount, 1), *event);
        }
      }
      if (resized && guard_) {
        readWindow();
        if (shown_) draw(lastScreen_);
      }
    }
    // The control keys after the keys typed before them.
    if (guard_) {
      const ControlKeys control = guard_->takeControlKeys();
      keys_.insert(keys_.end(), control.ctrlC, console::KeyEvent::character(3));
      keys_.insert(keys_.end(), control.breaks, console::KeyEvent::breakKey());
    }
  }

  // Where the screen goes: the window's top left, moved up and left where
  // the buffer is too small for the screen below and right of it. The next
  // frame draws everything.
  void readWindow() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output_, &info)) return;
    bufferSize_ = info.dwSize;
    window_ = info.srWindow;
    origin_.X = static_cast<SHORT>(
        std::max(0, std::min<int>(window_.Left, bufferSize_.X - console::screenColumns)));
    origin_.Y = static_cast<SHORT>(
        std::max(0, std::min<int>(window_.Top, bufferSize_.Y - console::screenRows)));
    shadowValid_ = false;
  }

  std::optional<WORD> plainAttribute() const {
    return options_.colour ? std::nullopt : std::optional<WORD>(foundAttribute_);
  }

  void draw(const console::Screen& screen) {
    lastScreen_ = screen;
    shown_ = true;
    const ConsoleCells target = consoleCellsOf(screen, plainAttribute());
    for (int row = 0; row < console::screenRows; ++row) {
      std::optional<ChangedColumns> changed = ChangedColumns{0, console::screenColumns - 1};
      if (shadowValid_) changed = changedColumns(shadow_, target, row);
      if (!changed) continue;
      SMALL_RECT region{
          static_cast<SHORT>(origin_.X + changed->first), static_cast<SHORT>(origin_.Y + row),
          static_cast<SHORT>(origin_.X + changed->last), static_cast<SHORT>(origin_.Y + row)};
      WriteConsoleOutputW(
          output_, target.data(), COORD{console::screenColumns, console::screenRows},
          COORD{static_cast<SHORT>(changed->first), static_cast<SHORT>(row)}, &region);
    }
    const WORD border =
        options_.colour ? static_cast<WORD>((screen.border() & 0x0F) << 4) : foundAttribute_;
    if (!shadowValid_ || border != shownBorder_) fillOutside(border);
    shadow_ = target;
    shadowValid_ = true;
    shownBorder_ = border;
    showCursor(screen.cursorMark());
    if (guard_) guard_->setFinalCursor(finalCursor(screen));
  }

  // The cells of the window outside the screen's.
  void fillOutside(WORD attribute) {
    const int right = origin_.X + console::screenColumns;
    const int bottom = origin_.Y + console::screenRows;
    for (int row = window_.Top; row <= window_.Bottom; ++row) {
      const int first = row < bottom ? right : window_.Left;
      const int length = window_.Right + 1 - first;
      if (length <= 0) continue;
      const COORD from{static_cast<SHORT>(first), static_cast<SHORT>(row)};
      DWORD written = 0;
      FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(length), from, &written);
      FillConsoleOutputAttribute(output_, attribute, static_cast<DWORD>(length), from, &written);
    }
  }

  // What was only the border's for the run goes back to the console's
  // colours.
  void clearOutside() {
    if (shadowValid_) fillOutside(foundAttribute_);
  }

  void showCursor(const console::CursorMark& mark) {
    const CONSOLE_CURSOR_INFO cursor{
        mark.shape == console::CursorShape::lowerHalf ? lowerHalfPercent : thinUnderlinePercent,
        mark.visible ? TRUE : FALSE};
    if (mark.visible) {
      const COORD position{
          static_cast<SHORT>(origin_.X + std::min(mark.column, console::screenColumns) - 1),
          static_cast<SHORT>(origin_.Y + mark.row - 1)};
      if (!cursorPosition_ || position.X != cursorPosition_->X ||
          position.Y != cursorPosition_->Y) {
        SetConsoleCursorPosition(output_, position);
        cursorPosition_ = position;
      }
    }
    if (!cursor_ || cursor_->dwSize != cursor.dwSize || cursor_->bVisible != cursor.bVisible) {
      SetConsoleCursorInfo(output_, &cursor);
      cursor_ = cursor;
    }
  }

  // Column 1 of the row the program's output goes on next: the row below
  // when the output stands after column 1, where the buffer has one.
  COORD finalCursor(const console::Screen& screen) const {
    const int row = screen.outputRow() + (screen.outputColumn() > 1 ? 1 : 0);
    const int bufferRow = std::min(origin_.Y + row - 1, bufferSize_.Y - 1);
    return COORD{window_.Left, static_cast<SHORT>(bufferRow)};
  }

  HANDLE input_;
  HANDLE output_;
  ConsoleOptions options_;
  std::optional<ConsoleGuard> guard_;  // while the display is taken
  WORD foundAttribute_ = 0x07;
  COORD bufferSize_{console::screenColumns, console::screenRows};
  SMALL_RECT window_{0, 0, console::screenColumns - 1, console::screenRows - 1};
  COORD origin_{0, 0};
  ConsoleCells shadow_{};
  bool shadowValid_ = false;
  WORD shownBorder_ = 0;
  std::optional<CONSOLE_CURSOR_INFO> cursor_;
  std::optional<COORD> cursorPosition_;
  console::Screen lastScreen_;
  bool shown_ = false;  // whether lastScreen_ holds a presented screen
  unsigned bellsHeld_ = 0;
  std::deque<console::KeyEvent> keys_;
};

// No console at all: the screen model is kept by the console, nothing is
// drawn, and no key ever comes (the keyboard then reads standard input).
class HeadlessConsole final : public ConsoleWindow {
 public:
  void present(const console::Screen&) override {}
  void ringBell(const console::Screen&) override {}
  void sleepFor(console::Clock& clock, std::chrono::nanoseconds duration) override {
    clock.sleepFor(duration);
  }
  std::optional<console::KeyEvent> takeKey() override { return std::nullopt; }
  void awaitKey() override { Sleep(INFINITE); }
  void discardTypeAhead() override {}
  void takeDisplay() override {}
  void handDisplayBack(const console::Screen&) override {}
};

}  // namespace

std::unique_ptr<ConsoleWindow> openConsoleWindow(const ConsoleOptions& options) {
  const HANDLE input = openConsoleHandle(L"CONIN$");
  const HANDLE output = openConsoleHandle(L"CONOUT$");
  if (input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE) {
    return std::make_unique<AttachedConsole>(input, output, options);
  }
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
  return std::make_unique<HeadlessConsole>();
}

}  // namespace platform::windows
