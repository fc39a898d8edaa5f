#pragma once
// A non-negative integer of up to 2048 bits in a fixed array of 32-bit limbs
// (least significant first), for the exact decimal-to-binary conversion of
// long or far-out numbers. No allocation. Limbs at and above size are 0;
// size never counts a leading zero limb. Every operation stays below the
// capacity for the numbers it is used with (at most 255 decimal digits,
// powers of five up to 5^600, shifts up to 1100 bits); exceeding it is a
// fault of the caller.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace console::detail {

class BigInteger {
 public:
  static constexpr std::size_t capacity = 64;

  BigInteger() = default;
  explicit BigInteger(std::uint64_t value) {
    limbs_[0] = static_cast<std::uint32_t>(value);
    limbs_[1] = static_cast<std::uint32_t>(value >> 32);
    size_ = limbs_[1] != 0 ? 2 : limbs_[0] != 0 ? 1 : 0;
  }

  // this = this x factor + addend
  void multiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::size_t i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }

  void multiplyByPowerOfFive(int exponent) {
    constexpr std::uint32_t fiveToThe13 = 1220703125;  // the largest power of 5 in 32 bits
    for (; exponent >= 13; exponent -= 13) multiplyAdd(fiveToThe13, 0);
    std::uint32_t rest = 1;
    for (; exponent > 0; --exponent) rest *= 5;
    if (rest != 1) multiplyAdd(rest, 0);
  }

  // this x value, value below 2^64.
  void multiplyBy(std::uint64_t value) {
    const BigInteger copy = *this;
    multiplyAdd(static_cast<std::uint32_t>(value), 0);
    const auto high = static_cast<std::uint32_t>(value >> 32);
    if (high == 0) return;
    BigInteger upper = copy;
    upper.multiplyAdd(high, 0);
    upper.shiftLeft(32);
    add(upper);
  }

  void add(const BigInteger& other) {
    std::uint64_t carry = 0;
    const std::size_t length = std::max(size_, other.size_);
    for (std::size_t i = 0; i < length; ++i) {
      const std::uint64_t sum = std::uint64_t{limbs_[i]} + other.limbs_[i] + carry;
      limbs_[i] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
    size_ = length;
    if (carry != 0) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }

  void shiftLeft(int bits) {
    if (size_ == 0 || bits == 0) return;
    const auto limbShift = static_cast<std::size_t>(bits / 32);
    const int bitShift = bits % 32;
    std::size_t newSize = size_ + limbShift + 1;
    for (std::size_t i = newSize; i-- > limbShift;) {
      const std::size_t from = i - limbShift;
      const std::uint64_t high = from < size_ ? limbs_[from] : 0;
      const std::uint64_t low = from >= 1 && from - 1 < size_ ? limbs_[from - 1] : 0;
      limbs_[i] = static_cast<std::uint32_t>(((high << 32 | low) << bitShift) >> 32);
    }
    std::fill(limbs_.begin(), limbs_.begin() + static_cast<std::ptrdiff_t>(limbShift), 0u);
    while (newSize > 0 && limbs_[newSize - 1] == 0) --newSize;
    size_ = newSize;
  }

  int bitLength() const {
    if (size_ == 0) return 0;
    return static_cast<int>(32 * (size_ - 1) + std::bit_width(limbs_[size_ - 1]));
  }

  // The 64 bits from bit `from` upwards (bits above the number are 0).
  std::uint64_t bitsFrom(int from) const {
    std::uint64_t result = 0;
    for (int i = 0; i < 64; i += 32) result |= std::uint64_t{limbAt(from + i)} << i;
    return result;
  }

  // Whether any bit below `below` is set.
  bool anyBitBelow(int below) const {
    if (below <= 0) return false;
    const auto fullLimbs = static_cast<std::size_t>(below / 32);
    for (std::size_t i = 0; i < std::min(fullLimbs, size_); ++i) {
      if (limbs_[i] != 0) return true;
    }
    const int rest = below % 32;
    return rest != 0 && fullLimbs < size_ && (limbs_[fullLimbs] & ((1u << rest) - 1)) != 0;
  }

  friend int compare(const BigInteger& a, const BigInteger& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (std::size_t i = a.size_; i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  // The 32 bits from bit `from` upwards; `from` may be negative.
  std::uint32_t limbAt(int from) const {
    const auto part = [&](int limb) -> std::uint64_t {
      return limb >= 0 && static_cast<std::size_t>(limb) < size_
                 ? limbs_[static_cast<std::size_t>(limb)]
                 : 0;
    };
    const int limb = from >= 0 ? from / 32 : -((-from + 31) / 32);
    const int offset = from - limb * 32;
    const std::uint64_t pair = part(limb + 1) << 32 | part(limb);
    return static_cast<std::uint32_t>(pair >> offset);
  }

  std::array<std::uint32_t, capacity> limbs_{};
  std::size_t size_ = 0;
};

}  // namespace console::detail
