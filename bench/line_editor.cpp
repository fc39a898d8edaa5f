// A paste into a prompt: the time the line editor takes to take it, how
// many terminal updates it costs per batch of 16 typed-ahead characters,
// and how many bytes the terminal writer sends per character shown.
//
// The paste is typed ahead as a whole, as a terminal delivers it; Enter
// follows once it is shown. Of 10,000 characters at most 255 go into the
// line; every batch after that is refused with the bell, which reaches the
// terminal as one byte (BEL), all of them with the update at the next wait. And the bytes of an
// edit in the middle of a wrapped line.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/line_editor.h"
#include "console/tone_channel.h"
#include "fakes.h"
#include "writer_display.h"

namespace {

// The world the prompts run in, kept from iteration to iteration (and with
// it what the writer knows the terminal shows).
struct World {
  bench::WriterDisplay display;
  fakes::Clock clock;
  fakes::Speaker speaker;
  console::ToneChannel tones{clock, speaker};
  fakes::KeySource keys;
  fakes::ByteSource standardInput;
};

// A trick's prompt on row 17, drawn afresh, black on red.
struct Prompt {
  explicit Prompt(World& world)
      : console(world.display, world.tones),
        keyboard(world.keys, world.standardInput, false, console) {
    console.setColor(0, 4, 4);
    console.clearScreen();
    console.moveCursor(17, 1);
    console.printText("Pick a number from 1 to 9 = ");
    console.present();
  }
  console::Console console;
  console::Keyboard keyboard;
};

// a to z over and over.
std::string letters(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>('a' + i % 26));
  return text;
}

void pasteIntoAPrompt(benchmark::State& state) {
  const auto pasteLength = static_cast<std::size_t>(state.range(0));
  const std::string paste = letters(pasteLength);

  World world;
  bench::WriterDisplay& display = world.display;
  fakes::KeySource& keys = world.keys;
  std::size_t shownCharacters = 0;
  long updates = 0;
  long bytesWritten = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Prompt prompt(world);
    // The paste typed ahead; Enter pressed once the editor waits, that is
    // once the paste has been taken and shown.
    keys.type(paste);
    keys.typedWhenWaiting = "\r";
    const long updatesBefore = display.updates;
    const long bytesBefore = display.bytesWritten;
    state.ResumeTiming();

    console::LineEditor editor(prompt.console, prompt.keyboard);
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

// An edit in the middle of a line that wraps from row 17 onto row 18: the
// bytes of one character inserted there (the rest of the line moves right,
// over the wrap) and of one taken out again with Backspace.
void editInTheMiddleOfAWrappedLine(benchmark::State& state) {
  World world;
  fakes::KeySource& keys = world.keys;
  const std::string typed = letters(100);
  long insertBytes = 0;
  long backspaceBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Prompt prompt(world);
    // The line typed, the cursor moved back 50 characters (Ctrl+]), insert
    // switched on (Ctrl+R); then one key a wait, as a person types them.
    keys.typeLater(typed);
    keys.typeLater(std::string(50, '\x1d'));
    keys.typeLater("\x12");
    keys.typeLater("x");
    keys.typeLater("\b");
    keys.typeLater("\r");
    std::vector<long> bytesAtWaits;
    keys.whenWaiting = [&] { bytesAtWaits.push_back(world.display.bytesWritten); };
    state.ResumeTiming();

    console::LineEditor editor(prompt.console, prompt.keyboard);
    benchmark::DoNotOptimize(editor.editLine().data());

    state.PauseTiming();
    keys.whenWaiting = nullptr;
    // The waits: before the line, after it, after the moves, after Ctrl+R,
    // after the insert, after Backspace.
    insertBytes += bytesAtWaits.at(4) - bytesAtWaits.at(3);
    backspaceBytes += bytesAtWaits.at(5) - bytesAtWaits.at(4);
    state.ResumeTiming();
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["bytesToInsert"] = static_cast<double>(insertBytes) / iterations;
  state.counters["bytesToBackspace"] = static_cast<double>(backspaceBytes) / iterations;
}

BENCHMARK(editInTheMiddleOfAWrappedLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
