#pragma once
// The 128-bit unsigned integer of GCC and Clang, for exact products and
// quotients in the number conversions. (__extension__ keeps -Wpedantic quiet
// about a type the standard does not name.)

namespace console::detail {

__extension__ typedef unsigned __int128 UInt128;

}  // namespace console::detail
