// A paste into a prompt: the time the line editor takes to take it, how
// many terminal updates it costs per batch of 16 typed-ahead characters,
// and how many bytes the terminal writer sends per character shown.
//
// The paste is typed ahead as a whole, as a terminal delivers it; Enter
// follows once it is shown. Of 10,000 characters at most 255 go into the
// line; every batch after that is refused with the bell, which reaches the
// terminal as one byte (BEL).

#include <benchmark/benchmark.h>

#include <string>

#include "console/console.h"
#include "console/line_editor.h"
#include "console/tone_channel.h"
#include "fakes.h"
#include "platform/terminal_writer.h"

namespace {

// The real writer's frames, counted instead of sent: an update is a frame
// with something in it, or a bell.
class WriterDisplay final : public console::Display {
 public:
  void present(const console::Screen& screen) override {
    const std::size_t bytes = writer_.frame(screen).size();
    if (bytes > 0) ++updates;
    bytesWritten += static_cast<long>(bytes);
  }
  // The bell goes out with any change not yet shown, as one update.
  void ringBell(const console::Screen& screen) override {
    ++bells;
    ++updates;
    bytesWritten += static_cast<long>(writer_.frame(screen).size()) + 1;
  }
  void sleepFor(console::Clock& clock, std::chrono::nanoseconds duration) override {
    clock.sleepFor(duration);
  }

  long updates = 0;
  long bells = 0;
  long bytesWritten = 0;

 private:
  platform::TerminalWriter writer_{{platform::ColourMode::trueColour, true, true}};
};

void pasteIntoAPrompt(benchmark::State& state) {
  const auto pasteLength = static_cast<std::size_t>(state.range(0));
  std::string paste;
  for (std::size_t i = 0; i < pasteLength; ++i) paste.push_back(static_cast<char>('a' + i % 26));

  WriterDisplay display;
  fakes::Clock clock;
  fakes::Speaker speaker;
  console::ToneChannel tones(clock, speaker);
  fakes::KeySource keys;
  fakes::ByteSource standardInput;
  std::size_t shownCharacters = 0;
  long updates = 0;
  long bytesWritten = 0;
  for (auto _ : state) {
    state.PauseTiming();
    console::Console console(display, tones);
    console::Keyboard keyboard(keys, standardInput, false, console);
    console.setColor(0, 4, 4);
    console.clearScreen();
    console.moveCursor(17, 1);
    console.printText("Pick a number from 1 to 9 = ");
    console.present();
    // The paste typed ahead; Enter pressed once the editor waits, that is
    // once the paste has been taken and shown.
    keys.type(paste);
    keys.typedWhenWaiting = "\r";
    const long updatesBefore = display.updates;
    const long bytesBefore = display.bytesWritten;
    state.ResumeTiming();

    console::LineEditor editor(console, keyboard);
    const std::string line = editor.editLine();
    benchmark::DoNotOptimize(line.data());
    shownCharacters += line.size();
    updates += display.updates - updatesBefore;
    bytesWritten += display.bytesWritten - bytesBefore;
  }
  const auto iterations = static_cast<double>(state.iterations());
  const double batches = static_cast<double>((pasteLength + 15) / 16);
  state.counters["terminalUpdatesPerBatch"] = static_cast<double>(updates) / iterations / batches;
  state.counters["bellsPerPaste"] = static_cast<double>(display.bells) / iterations;
  state.counters["shownCharacters"] = static_cast<double>(shownCharacters) / iterations;
  state.counters["bytesPerPaste"] = static_cast<double>(bytesWritten) / iterations;
  state.counters["bytesPerCharacterShown"] =
      static_cast<double>(bytesWritten) / static_cast<double>(shownCharacters);
  // The refused batches' bells apart: what showing the line itself costs.
  state.counters["bytesPerCharacterShownBesideBells"] =
      static_cast<double>(bytesWritten - display.bells) / static_cast<double>(shownCharacters);
}

BENCHMARK(pasteIntoAPrompt)->Arg(255)->Arg(10'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
