// Fuzzes the key decoder with arbitrary terminal input arriving in pieces at
// arbitrary times. It must never crash, never hold more than one key's bytes
// for long, give only well-formed key presses, and never lose its footing:
// after any input, once the pending bytes have timed out, a plain "x" must
// come out as the character x. Text without control bytes (the same input
// with them taken out, however malformed its UTF-8) must give nothing but
// characters, never a code below 32 or 127: a typed symbol is never a Ctrl
// key.
//
// Input layout: pairs of (gap, length) control bytes, each followed by that
// many bytes fed at once, the gap in milliseconds since the previous piece.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "terminal/key_decoder.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

void check(bool holds) {
  if (!holds) std::abort();
}

void drain(terminal::KeyDecoder& decoder) {
  while (const std::optional<console::KeyEvent> key = decoder.take()) {
    const bool wellFormed = (key->kind == console::KeyKind::character && key->code != 0) ||
                            (key->kind == console::KeyKind::extended && key->code != 0);
    check(wellFormed);  // a terminal never gives Break or end of input
  }
}

void checkTextGivesNoControlCode(const std::uint8_t* data, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] >= 0x20 && data[i] != 0x7F) text.push_back(static_cast<char>(data[i]));
  }
  terminal::KeyDecoder decoder;
  decoder.feed(text, nanoseconds{0});
  decoder.expire(terminal::KeyDecoder::escapeTimeout);
  while (const std::optional<console::KeyEvent> key = decoder.take()) {
    check(key->kind == console::KeyKind::character && key->code >= 0x20 && key->code != 0x7F);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  terminal::KeyDecoder decoder;
  nanoseconds now{0};
  std::size_t next = 0;
  while (next + 2 <= size) {
    now += milliseconds(data[next] % 40);
    const std::size_t length = std::min<std::size_t>(data[next + 1] % 16, size - next - 2);
    next += 2;
    decoder.feed(std::string_view(reinterpret_cast<const char*>(data + next), length), now);
    next += length;
    decoder.expire(now);
    if (const std::optional<nanoseconds> deadline = decoder.deadline()) {
      check(*deadline > now);
      check(*deadline <= now + terminal::KeyDecoder::escapeTimeout);
    }
    drain(decoder);
  }
  // Whatever came before, an x typed after the timeout is an x.
  now += terminal::KeyDecoder::escapeTimeout;
  decoder.expire(now);
  drain(decoder);
  check(!decoder.deadline().has_value());
  decoder.feed("x", now);
  const std::optional<console::KeyEvent> key = decoder.take();
  check(key.has_value() && *key == console::KeyEvent::character('x'));
  check(!decoder.take().has_value());

  checkTextGivesNoControlCode(data, size);
  return 0;
}
