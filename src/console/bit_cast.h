#pragma once
// The bits of one trivially copyable value read as another type of the same
// size, as std::bit_cast does. Our own, on the builtin that GCC and clang
// both have, so that every build, including those whose standard library
// lacks std::bit_cast, reads the bits one way.

#include <type_traits>

namespace console {

template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To bitCast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

}  // namespace console
