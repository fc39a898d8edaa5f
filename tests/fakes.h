#pragma once
// In-memory stand-ins for the display, the key source, the standard
// streams, the clock and the speaker, and a rig that wires the console
// services to them.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/clock.h"
#include "console/console.h"
#include "console/display.h"
#include "console/display_hand_over.h"
#include "console/key_source.h"
#include "console/keyboard.h"
#include "console/speaker.h"
#include "console/standard_streams.h"
#include "console/tone_channel.h"

namespace fakes {

class Display final : public console::Display, public console::DisplayHandOver {
 public:
  void present(const console::Screen& screen) override {
    ++presents;
    shown = screen;
    cursorMarks.push_back(screen.cursorMark());
  }
  void ringBell(const console::Screen& screen) override {
    ++bells;
    shown = screen;
    cursorMarks.push_back(screen.cursorMark());
  }
  void sleepFor(console::Clock& clock, std::chrono::nanoseconds duration) override {
    ++sleeps;
    if (whenWaiting) whenWaiting();
    clock.sleepFor(duration);
  }
  void takeDisplay() override { ++takes; }
  void handDisplayBack(const console::Screen& finalScreen) override {
    ++handBacks;
    shown = finalScreen;
  }

  int presents = 0;
  int bells = 0;
  int sleeps = 0;
  int takes = 0;
  int handBacks = 0;
  console::Screen shown;
  // The cursor mark of every present and bell, in order: what the user saw
  // while the program waited or rang.
  std::vector<console::CursorMark> cursorMarks;
  // Called as each sleep starts.
  std::function<void()> whenWaiting;
};

// Key presses typed ahead; waiting with none left is a fault of the test.
class KeySource final : public console::KeySource {
 public:
  std::optional<console::KeyEvent> takeKey() override {
    if (keys.empty()) return std::nullopt;
    const console::KeyEvent key = keys.front();
    keys.pop_front();
    return key;
  }
  // As the terminal gives them, unless textInRuns is off.
  std::size_t takeText(std::span<char> into) override {
    std::size_t count = 0;
    for (; textInRuns && count < into.size() && !keys.empty(); ++count) {
      if (!keys.front().isText()) break;
      into[count] = static_cast<char>(keys.front().code);
      keys.pop_front();
    }
    return count;
  }
  void awaitKey() override {
    ++waits;
    if (whenWaiting) whenWaiting();
    if (keys.empty()) {
      type(typedWhenWaiting);
      typedWhenWaiting.clear();
    }
    if (keys.empty() && !burstsWhenWaiting.empty()) {
      keys = std::move(burstsWhenWaiting.front());
      burstsWhenWaiting.pop_front();
    }
    if (keys.empty()) throw std::logic_error("the program waits for a key the test never types");
  }
  void discardTypeAhead() override {
    ++discards;
    keys.clear();
  }
  void type(std::string_view text) {
    for (char c : text) keys.push_back(console::KeyEvent::character(static_cast<std::uint8_t>(c)));
  }
  void press(console::KeyEvent key) { keys.push_back(key); }
  // Keys typed as one burst the next time the program waits with nothing
  // queued: one key a burst is a person typing, a long burst a paste.
  void typeLater(std::string_view text) {
    std::deque<console::KeyEvent> burst;
    for (char c : text) burst.push_back(console::KeyEvent::character(static_cast<std::uint8_t>(c)));
    burstsWhenWaiting.push_back(std::move(burst));
  }
  void pressLater(console::KeyEvent key) { burstsWhenWaiting.push_back({key}); }

  std::deque<console::KeyEvent> keys;
  bool textInRuns = true;
  // Keys the user types once the program waits with nothing queued (say the
  // answer to "Hit any key", after the type-ahead has been discarded).
  std::string typedWhenWaiting;
  std::deque<std::deque<console::KeyEvent>> burstsWhenWaiting;
  int waits = 0;
  int discards = 0;
  // Called as each wait starts.
  std::function<void()> whenWaiting;
};

class ByteSource final : public console::ByteSource {
 public:
  explicit ByteSource(std::string bytes = {}) : bytes_(std::move(bytes)) {}
  // Called as each read starts (a read of a pipe may wait).
  std::function<void()> whenWaiting;
  std::optional<std::uint8_t> readByte() override {
    if (whenWaiting) whenWaiting();
    if (next_ >= bytes_.size()) return std::nullopt;
    return static_cast<std::uint8_t>(bytes_[next_++]);
  }

 private:
  std::string bytes_;
  std::size_t next_ = 0;
};

class ByteSink final : public console::ByteSink {
 public:
  void write(std::uint8_t byte) override { bytes.push_back(static_cast<char>(byte)); }
  std::string bytes;
};

// A clock that only moves when the program sleeps (or the test advances it).
class Clock final : public console::Clock {
 public:
  explicit Clock(console::TimeOfDay start = {12, 0, 0, 0}) {
    wallNanoseconds_ = std::chrono::hours(start.hour) + std::chrono::minutes(start.minute) +
                       std::chrono::seconds(start.second) +
                       std::chrono::milliseconds(start.hundredths * 10);
  }
  console::TimeOfDay timeOfDay() override {
    using namespace std::chrono;
    const auto dayTime = wallNanoseconds_ % hours(24);
    const auto centiseconds = duration_cast<milliseconds>(dayTime).count() / 10;
    return console::TimeOfDay{
        static_cast<int>(centiseconds / 360000), static_cast<int>(centiseconds / 6000 % 60),
        static_cast<int>(centiseconds / 100 % 60), static_cast<int>(centiseconds % 100)};
  }
  std::chrono::nanoseconds monotonic() override { return monotonic_; }
  void sleepFor(std::chrono::nanoseconds duration) override {
    ++sleeps;
    if (whenWaiting) whenWaiting();
    advance(std::max(duration, std::chrono::nanoseconds(0)));
  }
  void advance(std::chrono::nanoseconds duration) {
    monotonic_ += duration;
    wallNanoseconds_ += duration;
  }

  int sleeps = 0;
  // Called as each sleep starts.
  std::function<void()> whenWaiting;

 private:
  std::chrono::nanoseconds monotonic_{0};
  std::chrono::nanoseconds wallNanoseconds_{0};
};

class Speaker final : public console::Speaker {
 public:
  struct Tone {
    std::uint16_t divisor;
    std::uint32_t periods;
    bool operator==(const Tone&) const = default;
  };
  void play(std::uint16_t divisor, std::uint32_t periods, std::chrono::nanoseconds startsAt,
            bool follows) override {
    tones.push_back({divisor, periods});
    starts.push_back({startsAt, follows});
  }
  void stop() override { ++stops; }

  std::vector<Tone> tones;
  // When the tone channel said each one starts, and whether it follows the
  // one before.
  struct Start {
    std::chrono::nanoseconds at;
    bool follows;
    bool operator==(const Start&) const = default;
  };
  std::vector<Start> starts;
  int stops = 0;
};

// The console services wired to the fakes, as main wires them to the world.
struct Rig {
  explicit Rig(std::string standardInputBytes = {}, bool inputRedirected = false)
      : standardInput(std::move(standardInputBytes)),
        keyboard(keys, standardInput, inputRedirected, console) {}

  // The text of one row, columns 1 to 80.
  std::string row(int number) const {
    std::string text;
    for (int column = 1; column <= console::screenColumns; ++column) {
      text.push_back(static_cast<char>(console.screen().cell(number, column).character));
    }
    return text;
  }
  // The row without its trailing blanks.
  const console::Screen& screen() const { return console.screen(); }
  std::string trimmedRow(int number) const {
    std::string text = row(number);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  Display display;
  KeySource keys;
  ByteSource standardInput;
  ByteSink standardOutput;
  Clock clock;
  Speaker speaker;
  console::ToneChannel tones{clock, speaker};
  console::Console console{display, tones};
  console::Keyboard keyboard;
};

}  // namespace fakes
