#pragma once
// Rounding an exact binary value to a given number of significant bits, in
// integers only, so that the result never depends on the floating-point
// environment (rounding mode, flush-to-zero, excess precision).
//
// A value is significand x 2^exponent. After rounding, the significand lies
// in [2^(bits-1), 2^bits): the exponent range is unbounded here, and each
// caller decides on the rounded value whether it is too small (becomes 0) or
// too large (Overflow) for its format. There are no subnormal results.

#include <bit>
#include <cstdint>

namespace console::detail {

// The number of bits of value (0 for 0), as an int.
constexpr int bitWidth(std::uint64_t value) { return static_cast<int>(std::bit_width(value)); }

struct RoundedBinary {
  std::uint64_t significand;
  int exponent;
};

// Rounds significand x 2^exponent to `bits` significant bits (1 to 63), ties
// to even. `sticky` says that the exact value has more nonzero bits below the
// last bit of `significand`; it may only be set when the significand has at
// least bits + 2 bits, so the tail lies below the rounding bit. The
// significand must not be 0.
constexpr RoundedBinary roundToBits(std::uint64_t significand, int exponent, bool sticky,
                                    int bits) {
  const int width = bitWidth(significand);
  if (width <= bits) {
    return {significand << (bits - width), exponent - (bits - width)};
  }
  const int dropped = width - bits;
  std::uint64_t kept = significand >> dropped;
  const std::uint64_t tail = significand & ((std::uint64_t{1} << dropped) - 1);
  const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
  if (tail > half || (tail == half && (sticky || (kept & 1) != 0))) ++kept;
  int roundedExponent = exponent + dropped;
  if (kept == (std::uint64_t{1} << bits)) {
    kept >>= 1;
    ++roundedExponent;
  }
  return {kept, roundedExponent};
}

}  // namespace console::detail
