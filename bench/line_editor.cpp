// A paste into a prompt: the time the line editor takes to take it, how
// many display updates it costs per batch of 16 typed-ahead characters,
// and how many cells those updates change per character shown.
//
// The paste is typed ahead as a whole, as a terminal delivers it; Enter
// follows once it is shown.
// Of 10,000 characters at most 255 go into the line; every batch after that
// is refused with the bell.

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/line_editor.h"
#include "console/tone_channel.h"

namespace {

using console::KeyEvent;

// Counts the updates and the cells each one changes against the last.
class CountingDisplay final : public console::Display {
 public:
  void present(const console::Screen& screen) override {
    ++presents;
    for (int row = 1; row <= console::screenRows; ++row) {
      for (int column = 1; column <= console::screenColumns; ++column) {
        if (!(screen.cell(row, column) == shown_.cell(row, column))) ++cellsChanged;
      }
    }
    shown_ = screen;
  }
  void ringBell() override { ++bells; }

  long presents = 0;
  long bells = 0;
  long cellsChanged = 0;

 private:
  console::Screen shown_;
};

// The paste typed ahead; Enter pressed once the editor waits, that is once
// the paste has been taken and shown.
class TypedAhead final : public console::KeySource {
 public:
  std::optional<KeyEvent> takeKey() override {
    if (keys.empty()) return std::nullopt;
    const KeyEvent key = keys.front();
    keys.pop_front();
    return key;
  }
  void awaitKey() override { keys.push_back(KeyEvent::character(13)); }
  void discardTypeAhead() override { keys.clear(); }
  std::deque<KeyEvent> keys;
};

class NoInput final : public console::ByteSource {
 public:
  std::optional<std::uint8_t> readByte() override { return std::nullopt; }
};

class StillClock final : public console::Clock {
 public:
  console::TimeOfDay timeOfDay() override { return {}; }
  std::chrono::nanoseconds monotonic() override { return {}; }
  void sleepFor(std::chrono::nanoseconds) override {}
};

class SilentSpeaker final : public console::Speaker {
 public:
  void play(std::uint16_t, std::uint32_t) override {}
  void stop() override {}
};

void pasteIntoAPrompt(benchmark::State& state) {
  const auto pasteLength = static_cast<std::size_t>(state.range(0));
  std::string paste;
  for (std::size_t i = 0; i < pasteLength; ++i) paste.push_back(static_cast<char>('a' + i % 26));

  CountingDisplay display;
  StillClock clock;
  SilentSpeaker speaker;
  console::ToneChannel tones(clock, speaker);
  TypedAhead keys;
  NoInput standardInput;
  std::size_t shownCharacters = 0;
  long presents = 0;
  long cellsChanged = 0;
  for (auto _ : state) {
    state.PauseTiming();
    console::Console console(display, tones);
    console::Keyboard keyboard(keys, standardInput, false, console);
    console.setColor(0, 4, 4);
    console.clearScreen();
    console.moveCursor(17, 1);
    console.printText("Pick a number from 1 to 9 = ");
    console.present();
    for (char c : paste) keys.keys.push_back(KeyEvent::character(static_cast<std::uint8_t>(c)));
    const long presentsBefore = display.presents;
    const long cellsBefore = display.cellsChanged;
    state.ResumeTiming();

    console::LineEditor editor(console, keyboard);
    const std::string line = editor.editLine();
    benchmark::DoNotOptimize(line.data());
    shownCharacters += line.size();
    presents += display.presents - presentsBefore;
    cellsChanged += display.cellsChanged - cellsBefore;
  }
  const auto iterations = static_cast<double>(state.iterations());
  const double batches = static_cast<double>((pasteLength + 15) / 16);
  state.counters["presentsPerBatch"] = static_cast<double>(presents) / iterations / batches;
  state.counters["bellsPerPaste"] = static_cast<double>(display.bells) / iterations;
  state.counters["shownCharacters"] = static_cast<double>(shownCharacters) / iterations;
  state.counters["cellsChangedPerCharacterShown"] =
      static_cast<double>(cellsChanged) / static_cast<double>(shownCharacters);
}

BENCHMARK(pasteIntoAPrompt)->Arg(255)->Arg(10'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
