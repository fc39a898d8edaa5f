// The text form of every one of the 2^32 bit patterns of a Number against
// the exact decimal expansion. Within one exponent the exact value of
// consecutive significands grows by one unit, so the reference adds the unit
// instead of expanding each value afresh; the exponents are spread over all
// hardware threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/format_number.h"
#include "number_text_reference.h"

namespace {

constexpr std::uint32_t chunksPerExponent = 8;
constexpr std::uint32_t significandsPerChunk = (1u << 23) / chunksPerExponent;

class Mismatches {
 public:
  void check(std::uint32_t bits, const std::string& expected) {
    const std::string actual = console::formatNumber(std::bit_cast<console::Number>(bits));
    if (actual == expected) return;
    std::lock_guard lock(mutex_);
    if (++count_ <= 20) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08X", bits);
      examples_ += std::string(hex) + ": \"" + actual + "\", expected \"" + expected + "\"\n";
    }
  }
  std::uint64_t count() const { return count_; }
  const std::string& examples() const { return examples_; }

 private:
  std::mutex mutex_;
  std::uint64_t count_ = 0;
  std::string examples_;
};

// Both signs of the significands of one chunk of one exponent (biased 0 to
// 255).
void checkChunk(std::uint32_t biased, std::uint32_t chunk, Mismatches& mismatches) {
  const std::uint32_t firstFraction = chunk * significandsPerChunk;
  const std::uint32_t endFraction = firstFraction + significandsPerChunk;
  if (biased == 0 || biased == 255) {  // zeros and subnormals; infinities and NaNs
    for (std::uint32_t sign : {0u, 0x80000000u}) {
      for (std::uint32_t fraction = firstFraction; fraction < endFraction; ++fraction) {
        const std::uint32_t bits = sign | biased << 23 | fraction;
        mismatches.check(bits, reference::textOf(std::bit_cast<console::Number>(bits)));
      }
    }
    return;
  }

  const int exponent = static_cast<int>(biased) - 150;
  const reference::ExactValue unit = reference::exactValue(1, exponent);
  reference::ExactValue value = reference::exactValue(0x800000u | firstFraction, exponent);
  for (std::uint32_t fraction = firstFraction; fraction < endFraction; ++fraction) {
    const std::string text =
        reference::textOfExact(false, value.integer.digits(), value.decimalPlaces);
    const std::uint32_t bits = biased << 23 | fraction;
    mismatches.check(bits, text);
    mismatches.check(0x80000000u | bits, "-" + text.substr(1));
    value.integer.add(unit.integer);
  }
}

TEST(FormatNumberExhaustiveTest, EveryBitPatternMatchesTheExactExpansion) {
  Mismatches mismatches;
  std::atomic<std::uint32_t> nextTask{0};
  constexpr std::uint32_t tasks = 256 * chunksPerExponent;
  const auto work = [&] {
    for (std::uint32_t task; (task = nextTask++) < tasks;) {
      checkChunk(task / chunksPerExponent, task % chunksPerExponent, mismatches);
    }
  };
  std::vector<std::thread> threads(std::max(1u, std::thread::hardware_concurrency()));
  for (std::thread& thread : threads) thread = std::thread(work);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.count(), 0u) << mismatches.examples();
}

}  // namespace
