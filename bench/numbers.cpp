// The number conversions against their C library counterparts, on the same
// inputs: formatNumber against snprintf("%.7G"), scanNumber against strtod.
// Two kinds of input each: the values the tricks show (whole numbers and
// short fractions) and floats of every exponent. After the runs a summary
// gives each conversion's time per item over its counterpart's, from the
// fastest of each one's repetitions: on a busy machine run it with, say,
// --benchmark_repetitions=10.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "console/format_number.h"
#include "console/parse_number.h"

namespace {

// Times four conversions over the same fixed inputs and compares them in pairs. Two sets of
// floats, and the texts snprintf makes of them, are built once and shared, so both sides of a pair
// see identical data. The reporter gathers times under each benchmark's name while the usual table
// prints, and main then looks the names up in pairs, so the strings it passes must match the
// registered function names.
constexpr std::size_t inputCount = 1024;

// A linear congruential step; unsigned overflow wraps modulo 2^32, so a given start state yields
// the same inputs on every run.
std::uint32_t nextRandom(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state;
}

std::vector<float> trickValues() {
  std::vector<float> values;
  std::uint32_t state = 1;
  for (std::size_t i = 0; i < inputCount; ++i) {
    // The low bits of such a generator repeat with short periods (the lowest merely alternates),
    // which would fall in step with i % 4, so eight are dropped. From state 1 the first step gives
    // 1015568748, shifted 3967065, and case 0 stores 7065.
    const std::uint32_t r = nextRandom(state) >> 8;
    switch (i % 4) {
      case 0: values.push_back(static_cast<float>(r % 10000)); break;            // 3542
      case 1: values.push_back(static_cast<float>(r % 1000) - 500.0f); break;    // -365
      case 2: values.push_back(static_cast<float>(r % 100000) / 100.0f); break;  // 123.45
      // The divisor runs from 1 to 9, never zero.
      default: values.push_back(1.0f / static_cast<float>(1 + r % 9)); break;    // .3333333
    }
  }
  return values;
}

std::vector<float> everyExponent() {
  std::vector<float> values;
  std::uint32_t state = 2;
  while (values.size() < inputCount) {
    // Clearing the sign bit leaves only positive values.
    const std::uint32_t bits = nextRandom(state) & 0x7FFFFFFFu;
    const std::uint32_t biased = bits >> 23;
    // Biased exponent 0 means zero or a subnormal, 255 infinity or NaN; such draws are skipped and
    // the loop draws again until the set is full.
    if (biased != 0 && biased != 255) values.push_back(std::bit_cast<float>(bits));
  }
  return values;
}

std::vector<std::string> textsOf(const std::vector<float>& values) {
  std::vector<std::string> texts;
  for (float value : values) {
    // Ample: a text such as 1.175494E-38 takes 12 characters and the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%.7G", static_cast<double>(value));
    texts.emplace_back(text);
  }
  return texts;
}

// The sets are built on the first call, which the benchmarks make before their timed loop. Any
// kind other than 0 selects the second set.
const std::vector<float>& valuesFor(int kind) {
  static const std::vector<float> tricks = trickValues();
  static const std::vector<float> exponents = everyExponent();
  return kind == 0 ? tricks : exponents;
}

const std::vector<std::string>& textsFor(int kind) {
  static const std::vector<std::string> tricks = textsOf(valuesFor(0));
  static const std::vector<std::string> exponents = textsOf(valuesFor(1));
  return kind == 0 ? tricks : exponents;
}

// One iteration converts the whole set, so the time per iteration covers inputCount items.
void formatNumber(benchmark::State& state) {
  const std::vector<float>& values = valuesFor(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (float value : values) benchmark::DoNotOptimize(console::formatNumber(value));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

void snprintfG(benchmark::State& state) {
  const std::vector<float>& values = valuesFor(static_cast<int>(state.range(0)));
  char text[32];
  for (auto _ : state) {
    for (float value : values) {
      benchmark::DoNotOptimize(
          std::snprintf(text, sizeof text, "%.7G", static_cast<double>(value)));
      // Makes the compiler treat the buffer as read, so the writes into it have to happen.
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

void scanNumber(benchmark::State& state) {
  const std::vector<std::string>& texts = textsFor(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const std::string& text : texts) benchmark::DoNotOptimize(console::scanNumber(text, 0));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

// Inside this namespace the name hides the global strtod, so the registration below picks this
// function; the library's is called through std::.
void strtod(benchmark::State& state) {
  const std::vector<std::string>& texts = textsFor(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const std::string& text : texts) {
      char* end = nullptr;
      benchmark::DoNotOptimize(std::strtod(text.c_str(), &end));
      benchmark::DoNotOptimize(end);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

// Argument 0: the values the tricks show; 1: floats of every exponent.
BENCHMARK(formatNumber)->Arg(0)->Arg(1);
BENCHMARK(snprintfG)->Arg(0)->Arg(1);
BENCHMARK(scanNumber)->Arg(0)->Arg(1);
BENCHMARK(strtod)->Arg(0)->Arg(1);

// Prints as usual and keeps each benchmark's fastest time per iteration
// over its repetitions, by name.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Leaves out aggregates such as mean and median, and a division by zero iterations.
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      // The accumulated time is in seconds over all iterations: 0.5 s over 10,000 gives 50,000 ns
      // each, about 48.8 ns per item.
      const double nanoseconds =
          run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
      // The key, such as "formatNumber/0", is the same for every repetition, so later ones find
      // the first one's entry and only lower it.
      const auto [entry, added] = nanosecondsPerIteration.try_emplace(
          run.run_name.function_name + "/" + run.run_name.args, nanoseconds);
      if (!added) entry->second = std::min(entry->second, nanoseconds);
    }
  }
  std::map<std::string, double> nanosecondsPerIteration;
};

// Prints nothing when either side did not run, as when a filter on the command line left it out.
void printRatio(const RatioReporter& reporter, const std::string& ours, const std::string& theirs,
                int kind) {
  const std::string suffix = "/" + std::to_string(kind);
  const auto a = reporter.nanosecondsPerIteration.find(ours + suffix);
  const auto b = reporter.nanosecondsPerIteration.find(theirs + suffix);
  if (a == reporter.nanosecondsPerIteration.end() || b == reporter.nanosecondsPerIteration.end()) {
    return;
  }
  const double perItemA = a->second / inputCount;
  const double perItemB = b->second / inputCount;
  std::printf("%-13s %6.1f ns  %-10s %6.1f ns  ratio %.2f  (%s)\n", ours.c_str(), perItemA,
              theirs.c_str(), perItemB, perItemA / perItemB,
              kind == 0 ? "trick values" : "every exponent");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows from argv; anything left over ends the program
  // before a run.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nper item, ours over the C library's (below 1 is faster):\n");
  for (int kind : {0, 1}) {
    printRatio(reporter, "formatNumber", "snprintfG", kind);
    printRatio(reporter, "scanNumber", "strtod", kind);
  }
  return 0;
}
