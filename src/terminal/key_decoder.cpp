// The key decoder. Bytes from the terminal come in as typed; each key press
// is one of:
//   - a byte 0 to 127 on its own (NUL is Ctrl+2, DEL the Backspace key, the
//     other control bytes the characters 1 to 31 the PC's Ctrl keys give);
//   - a UTF-8 character, taken as its code page 437 code;
//   - an escape sequence: ESC [ (CSI) or ESC O (SS3), then parameter and
//     intermediate bytes and a final byte, or the Linux console's ESC [ [
//     and one letter;
//   - ESC and a key: the key with Alt (the terminal's Meta sends Escape).
// Sequences are brought to a canonical form (the modifier parameter and
// rxvt's modifier finals taken off) and looked up in a table of the
// sequences terminals send; the key and its modifiers then give the PC code.
// Keys the PC reports but the program does not recognise (Ctrl+Up, Alt+Esc,
// keypad 5) are given their PC codes and left to the keyboard to drop;
// sequences and characters with no PC key are dropped here. So are the
// control strings a terminal may send (OSC, DCS, APC, PM: ESC ], P, _ or ^,
// up to BEL or ST), and the symbols of code page 437's codes 1 to 31 and 127:
// a symbol typed or pasted is text, and as those codes it would act as a Ctrl
// key (the Ctrl keys themselves come as control bytes).
//
// Invariants: pending_ holds the bytes of at most one key, the one not yet
// complete, so it never grows beyond a little more than the longest sequence.
// A control sequence that grows longer than that, and every control string,
// is taken without holding its bytes: skipping_ says what the coming bytes
// continue, up to the byte that ends it. Every step takes at least one byte,
// and a byte that breaks off a sequence is decoded anew, so bad input never
// swallows the keys after it. An unfinished key times out escapeTimeout
// after its last byte came: a lone ESC is then the Esc key, ESC and one of
// [ O ] P _ ^ alone are Alt with that key, and the bytes of any other
// unfinished key are dropped.

#include "terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <variant>

#include "console/check.h"
#include "terminal/code_page_437.h"

namespace terminal {
namespace {

using console::KeyEvent;

constexpr char escape = '\x1b';
constexpr char bell = '\x07';
// Far beyond the longest sequence of any key here; a longer one is no key's,
// and its bytes are no longer held.
constexpr std::size_t maxSequenceLength = 32;

// Modifier bits as xterm numbers them: its modifier parameter is one more
// than the sum. Meta counts as Alt.
using Modifiers = unsigned;
constexpr Modifiers noModifier = 0;
constexpr Modifiers shift = 1;
constexpr Modifiers alt = 2;
constexpr Modifiers ctrl = 4;
constexpr Modifiers meta = 8;
constexpr unsigned highestModifierParameter = 16;

// The keys that terminals send as escape sequences.
// clang-format off
enum class Key {
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  home, up, pageUp, left, begin, right, end, down, pageDown, insert, del,
  backTab,
};
// clang-format on

// The PC's code for each key, plain and with Shift, Ctrl or Alt (0: the PC has
// no such key). The PC reports one form: Alt wins over Ctrl, Ctrl over Shift.
// Shift leaves the grey cursor and editing keys as they are.
struct PcCodes {
  Key key;
  std::uint8_t plain;
  std::uint8_t withShift;
  std::uint8_t withCtrl;
  std::uint8_t withAlt;
};

// clang-format off
constexpr std::array<PcCodes, 24> pcCodes{{
    {Key::f1, 59, 84, 94, 104},
    {Key::f2, 60, 85, 95, 105},
    {Key::f3, 61, 86, 96, 106},
    {Key::f4, 62, 87, 97, 107},
    {Key::f5, 63, 88, 98, 108},
    {Key::f6, 64, 89, 99, 109},
    {Key::f7, 65, 90, 100, 110},
    {Key::f8, 66, 91, 101, 111},
    {Key::f9, 67, 92, 102, 112},
    {Key::f10, 68, 93, 103, 113},
    {Key::f11, 133, 135, 137, 139},
    {Key::f12, 134, 136, 138, 140},
    {Key::home, 71, 71, 119, 151},
    {Key::up, 72, 72, 141, 152},
    {Key::pageUp, 73, 73, 132, 153},
    {Key::left, 75, 75, 115, 155},
    {Key::begin, 76, 76, 143, 0},  // keypad 5
    {Key::right, 77, 77, 116, 157},
    {Key::end, 79, 79, 117, 159},
    {Key::down, 80, 80, 145, 160},
    {Key::pageDown, 81, 81, 118, 161},
    {Key::insert, 82, 82, 146, 162},
    {Key::del, 83, 83, 147, 163},
    {Key::backTab, 15, 15, 148, 165},  // Tab with Shift; Ctrl+Tab, Alt+Tab
}};
// clang-format on

constexpr bool pcCodesInKeyOrder = [] {
  for (std::size_t i = 0; i < pcCodes.size(); ++i) {
    if (pcCodes[i].key != static_cast<Key>(i)) return false;
  }
  return true;
}();
static_assert(pcCodesInKeyOrder, "pcCodes is indexed by Key");

// The sequences terminals send, in canonical form (see translateSequence),
// with the modifiers they imply.
struct Sequence {
  std::string_view bytes;
  Key key;
  Modifiers implied = noModifier;
};

constexpr Sequence sequences[] = {
    // Cursor keys: CSI in normal cursor mode, SS3 in application mode; the
    // xterm family adds its modifier parameter (CSI 1;5D is Ctrl+Left).
    {"\x1b[A", Key::up},
    {"\x1b[B", Key::down},
    {"\x1b[C", Key::right},
    {"\x1b[D", Key::left},
    {"\x1b[H", Key::home},
    {"\x1b[F", Key::end},
    {"\x1b[E", Key::begin},
    {"\x1bOA", Key::up},
    {"\x1bOB", Key::down},
    {"\x1bOC", Key::right},
    {"\x1bOD", Key::left},
    {"\x1bOH", Key::home},
    {"\x1bOF", Key::end},
    {"\x1bOE", Key::begin},
    {"\x1b[G", Key::begin},  // the Linux console, PuTTY
    // rxvt: Shift with the arrows as CSI a to d, Ctrl as SS3 a to d.
    {"\x1b[a", Key::up, shift},
    {"\x1b[b", Key::down, shift},
    {"\x1b[c", Key::right, shift},
    {"\x1b[d", Key::left, shift},
    {"\x1bOa", Key::up, ctrl},
    {"\x1bOb", Key::down, ctrl},
    {"\x1bOc", Key::right, ctrl},
    {"\x1bOd", Key::left, ctrl},
    // F1 to F4: SS3 P to S; with a modifier, CSI 1;m P (xterm) or SS3 m P.
    {"\x1bOP", Key::f1},
    {"\x1bOQ", Key::f2},
    {"\x1bOR", Key::f3},
    {"\x1bOS", Key::f4},
    {"\x1b[P", Key::f1},
    {"\x1b[Q", Key::f2},
    {"\x1b[R", Key::f3},
    {"\x1b[S", Key::f4},
    // The Linux console's F1 to F5.
    {"\x1b[[A", Key::f1},
    {"\x1b[[B", Key::f2},
    {"\x1b[[C", Key::f3},
    {"\x1b[[D", Key::f4},
    {"\x1b[[E", Key::f5},
    // Numbered keys, CSI n ~. Home and End are 1 and 4 (tmux, screen, the
    // Linux console) or 7 and 8 (rxvt); F1 to F5 as 11 to 15 come from rxvt
    // and PuTTY.
    {"\x1b[1~", Key::home},
    {"\x1b[2~", Key::insert},
    {"\x1b[3~", Key::del},
    {"\x1b[4~", Key::end},
    {"\x1b[5~", Key::pageUp},
    {"\x1b[6~", Key::pageDown},
    {"\x1b[7~", Key::home},
    {"\x1b[8~", Key::end},
    {"\x1b[11~", Key::f1},
    {"\x1b[12~", Key::f2},
    {"\x1b[13~", Key::f3},
    {"\x1b[14~", Key::f4},
    {"\x1b[15~", Key::f5},
    {"\x1b[17~", Key::f6},
    {"\x1b[18~", Key::f7},
    {"\x1b[19~", Key::f8},
    {"\x1b[20~", Key::f9},
    {"\x1b[21~", Key::f10},
    {"\x1b[23~", Key::f11},
    {"\x1b[24~", Key::f12},
    // rxvt and the Linux console send Shift+F1 to F10 as F11 to F20; 23 and
    // 24 are taken as F11 and F12, as every other terminal means them.
    {"\x1b[25~", Key::f3, shift},
    {"\x1b[26~", Key::f4, shift},
    {"\x1b[28~", Key::f5, shift},
    {"\x1b[29~", Key::f6, shift},
    {"\x1b[31~", Key::f7, shift},
    {"\x1b[32~", Key::f8, shift},
    {"\x1b[33~", Key::f9, shift},
    {"\x1b[34~", Key::f10, shift},
    {"\x1b[Z", Key::backTab},
};

// The PC's Alt codes of the typewriter keys, by the unshifted character of
// each key in a row (a US layout): the codes of a row follow one another.
struct AltRow {
  std::string_view characters;
  std::uint8_t firstCode;
};

constexpr AltRow altRows[] = {
    {"\x1b", 1},            // Alt+Esc
    {"\x7f", 14},           // Alt+Backspace
    {"qwertyuiop[]", 16},   // Alt+Q is 16
    {"\r", 28},             // Alt+Enter
    {"asdfghjkl;'`", 30},   // Alt+A is 30
    {"\\zxcvbnm,./", 43},   // Alt+Z is 44
    {"1234567890-=", 120},  // Alt+1 is 120
    {"\t", 165},            // Alt+Tab
};

constexpr std::uint8_t ctrl2 = 3;
constexpr std::uint8_t backspace = 8;

// One key press as the terminal sent it: a character (a byte 0 to 127 or a
// Unicode character), or a key without one, with its modifiers.
struct Press {
  std::variant<char32_t, Key> key;
  Modifiers modifiers = noModifier;
};

// What one step of decoding took from the front of the bytes: how many, the
// key press they make (nothing when they are dropped), and the sequence whose
// rest is still to come when they are only its start.
struct Step {
  std::size_t length;
  std::optional<Press> press;
  SkippedSequence rest = SkippedSequence::none;
};
// No step: the bytes are the start of a key and more must come.
using Parse = std::optional<Step>;

// The byte classes of ECMA-48's control sequences.
bool isParameter(char c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediate(char c) { return c >= 0x20 && c <= 0x2F; }
bool isFinal(char c) { return c >= 0x40 && c <= 0x7E; }
bool isPrintableAscii(char c) { return c >= 0x20 && c < 0x7F; }
// The introducers of the control strings after ESC: DCS, OSC, PM, APC.
bool isStringIntroducer(char c) { return c == 'P' || c == ']' || c == '^' || c == '_'; }
bool isDigits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// xterm's modifier parameter (empty: none); nothing for one that no PC key
// has (Super, Hyper) or that is not a number.
std::optional<Modifiers> modifiersOf(std::string_view parameter) {
  if (parameter.empty()) return noModifier;
  if (!isDigits(parameter)) return std::nullopt;
  unsigned value = 0;
  for (const char c : parameter) {
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > highestModifierParameter) return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  const Modifiers bits = value - 1;
  return (bits & (shift | ctrl)) | ((bits & (alt | meta)) != 0 ? alt : noModifier);
}

std::optional<Press> lookUp(std::string_view canonical, Modifiers modifiers) {
  for (const Sequence& sequence : sequences) {
    if (sequence.bytes == canonical) return Press{sequence.key, sequence.implied | modifiers};
  }
  return std::nullopt;
}

// A complete CSI or SS3 sequence. Numbered keys lose xterm's modifier, the
// second parameter (CSI 5;5~ is CSI 5~ with Ctrl), and rxvt's modifier
// finals ($ Shift, ^ Ctrl, @ both) become ~. Lettered keys lose all their
// parameters; the last is the modifier (CSI 1;5A, and SS3 5A of older
// terminals).
std::optional<Press> translateSequence(std::string_view introducer, std::string_view parameters,
                                       char final) {
  const std::size_t separator = parameters.find(';');
  const std::string_view first = parameters.substr(0, separator);
  const std::string_view second =
      separator == std::string_view::npos ? std::string_view{} : parameters.substr(separator + 1);
  if (!isDigits(first) || second.find(';') != std::string_view::npos) return std::nullopt;

  std::string canonical(introducer);
  Modifiers finalModifiers = noModifier;
  std::string_view modifierParameter;
  const bool numbered =
      introducer[1] == '[' && (final == '~' || final == '$' || final == '^' || final == '@');
  if (numbered) {
    canonical += first;
    canonical += '~';
    if (final == '$') finalModifiers = shift;
    if (final == '^') finalModifiers = ctrl;
    if (final == '@') finalModifiers = shift | ctrl;
    modifierParameter = second;
  } else {
    canonical += final;
    modifierParameter = second.empty() ? first : second;
  }
  const std::optional<Modifiers> modifiers = modifiersOf(modifierParameter);
  if (!modifiers) return std::nullopt;
  return lookUp(canonical, *modifiers | finalModifiers);
}

// Bytes that begin ESC [ or ESC O and a byte that continues a sequence. Its
// parameter and intermediate bytes, in whatever order, run up to the final
// byte; only a sequence no longer than maxSequenceLength, of parameters
// alone, is looked up as a key. An unfinished one that grows longer is taken
// as it stands, and its rest is skipped.
Parse parseControlSequence(std::string_view bytes, bool timedOut) {
  const bool csi = bytes[1] == '[';
  if (csi && bytes[2] == '[') {
    if (bytes.size() == 3) return timedOut ? Parse{Step{3, std::nullopt}} : std::nullopt;
    if (!isFinal(bytes[3])) return Step{3, std::nullopt};
    return Step{4, lookUp(bytes.substr(0, 4), noModifier)};
  }
  std::size_t end = 2;
  bool digitsOnly = true;
  while (end < bytes.size() && (isParameter(bytes[end]) || isIntermediate(bytes[end]))) {
    // rxvt ends the Shift forms of its numbered keys (CSI 23$) with $, an
    // intermediate byte everywhere else.
    if (csi && bytes[end] == '$' && end > 2 && digitsOnly) break;
    digitsOnly = digitsOnly && bytes[end] >= '0' && bytes[end] <= '9';
    ++end;
  }
  if (end == bytes.size()) {
    if (end >= maxSequenceLength) return Step{end, std::nullopt, SkippedSequence::controlSequence};
    return timedOut ? Parse{Step{end, std::nullopt}} : std::nullopt;
  }
  const char final = bytes[end];
  if (!isFinal(final) && final != '$') return Step{end, std::nullopt};  // broken off: decoded anew
  if (end >= maxSequenceLength) return Step{end + 1, std::nullopt};
  return Step{end + 1, translateSequence(bytes.substr(0, 2), bytes.substr(2, end - 2), final)};
}

// The bytes that continue a skipped sequence: how many of them it takes, and
// whether it ends there (when not, the bytes left, if any, must wait for
// more). A control sequence ends with its final byte or before a byte of no
// class of its own; a control string ends with BEL or ST (ESC \), or before
// an ESC that starts anything else; timed out, an ESC at its end is taken as
// the start of its ST, not as the Esc key.
struct Skip {
  std::size_t length;
  bool ended;
};

Skip skipControlSequence(std::string_view bytes) {
  std::size_t end = 0;
  while (end < bytes.size() && (isParameter(bytes[end]) || isIntermediate(bytes[end]))) ++end;
  if (end == bytes.size()) return {end, false};
  return {isFinal(bytes[end]) ? end + 1 : end, true};
}

Skip skipControlString(std::string_view bytes, bool timedOut) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == bell) return {i + 1, true};
    if (bytes[i] != escape) continue;
    if (i + 1 == bytes.size()) return {timedOut ? i + 1 : i, timedOut};  // ST, or a new key?
    return {bytes[i + 1] == '\\' ? i + 2 : i, true};
  }
  return {bytes.size(), false};
}

// Bytes that begin with one of 0x80 to 0xFF: a UTF-8 character, or a
// malformed one of which the longest bad start is dropped.
Parse parseUtf8(std::string_view bytes, bool timedOut) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  char32_t character = 0;
  // The range of the second byte shuts out overlong forms, surrogates and
  // characters beyond U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    character = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    character = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    character = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return Step{1, std::nullopt};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return timedOut ? Parse{Step{i, std::nullopt}} : std::nullopt;
    const auto next = static_cast<unsigned char>(bytes[i]);
    if (next < low || next > high) return Step{i, std::nullopt};
    character = (character << 6) | (next & 0x3Fu);
    low = 0x80;
    high = 0xBF;
  }
  return Step{length, Press{character}};
}

Parse parseKey(std::string_view bytes, bool timedOut, bool altAllowed);

// Bytes that begin with ESC. Only one Alt is taken: ESC ESC [ A is Alt+Up,
// ESC ESC ESC is Alt+Esc and then a new ESC.
Parse parseEscape(std::string_view bytes, bool timedOut, bool altAllowed) {
  if (bytes.size() == 1) return timedOut ? Parse{Step{1, Press{U'\x1b'}}} : std::nullopt;
  if (bytes[1] == '[' || bytes[1] == 'O') {
    if (bytes.size() == 2 && !timedOut) return std::nullopt;
    if (bytes.size() > 2 &&
        (isParameter(bytes[2]) || isIntermediate(bytes[2]) || isFinal(bytes[2]))) {
      return parseControlSequence(bytes, timedOut);
    }
    // ESC [ or ESC O with nothing that continues it: Alt with [ or O.
  } else if (isStringIntroducer(bytes[1])) {
    if (bytes.size() == 2 && !timedOut) return std::nullopt;
    if (bytes.size() > 2) return Step{2, std::nullopt, SkippedSequence::controlString};
    // The introducer alone: Alt with its key.
  }
  if (!altAllowed) return Step{1, Press{U'\x1b'}};
  Parse step = parseKey(bytes.substr(1), timedOut, false);
  if (!step) return std::nullopt;
  if (step->press) step->press->modifiers |= alt;
  return Step{1 + step->length, step->press, step->rest};
}

// The key press at the front of the bytes.
Parse parseKey(std::string_view bytes, bool timedOut, bool altAllowed) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == escape) return parseEscape(bytes, timedOut, altAllowed);
  if (first < 0x80) return Step{1, Press{char32_t{first}}};
  return parseUtf8(bytes, timedOut);
}

std::optional<KeyEvent> altKeyOf(char32_t character) {
  if (character >= U'A' && character <= U'Z') character += U'a' - U'A';
  for (const AltRow& row : altRows) {
    for (std::size_t i = 0; i < row.characters.size(); ++i) {
      if (char32_t{static_cast<unsigned char>(row.characters[i])} == character) {
        return KeyEvent::extended(static_cast<std::uint8_t>(row.firstCode + i));
      }
    }
  }
  return std::nullopt;
}

std::optional<KeyEvent> keyEventOf(const Press& press) {
  if (const Key* key = std::get_if<Key>(&press.key)) {
    const PcCodes& codes = pcCodes[static_cast<std::size_t>(*key)];
    const std::uint8_t code = (press.modifiers & alt) != 0     ? codes.withAlt
                              : (press.modifiers & ctrl) != 0  ? codes.withCtrl
                              : (press.modifiers & shift) != 0 ? codes.withShift
                                                               : codes.plain;
    if (code == 0) return std::nullopt;
    return KeyEvent::extended(code);
  }
  const char32_t character = std::get<char32_t>(press.key);
  if ((press.modifiers & alt) != 0) return altKeyOf(character);
  if (character == 0) return KeyEvent::extended(ctrl2);  // NUL: Ctrl+2, Ctrl+Space, Ctrl+@
  if (character == 0x7F) return KeyEvent::character(backspace);
  // The other bytes below 0x7F are their own codes: the control bytes the
  // Ctrl keys, the rest ASCII, which code page 437 shares (no lookup for
  // most of what is typed or pasted).
  if (character < 0x7F) return KeyEvent::character(static_cast<std::uint8_t>(character));
  const std::optional<std::uint8_t> code = codePage437Of(character);
  // A symbol of a control code is text, never the Ctrl key of that code.
  if (!code || *code < 0x20 || *code == 0x7F) return std::nullopt;
  return KeyEvent::character(*code);
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::chrono::nanoseconds now) {
  // Bytes that come after the timeout do not continue the sequence.
  expire(now);
  if (bytes.empty()) return;
  pending_.append(bytes);
  lastByteTime_ = now;
  decoded_.erase(decoded_.begin(), decoded_.begin() + static_cast<std::ptrdiff_t>(taken_));
  taken_ = 0;
  decode(false);
}

void KeyDecoder::expire(std::chrono::nanoseconds now) {
  if (deadline() && now >= *deadline()) decode(true);
}

std::optional<std::chrono::nanoseconds> KeyDecoder::deadline() const {
  if (pending_.empty() && skipping_ == SkippedSequence::none) return std::nullopt;
  return lastByteTime_ + escapeTimeout;
}

std::size_t KeyDecoder::takeText(std::span<char> into) {
  // Worked on copies: a store through a char may change any member, so the
  // members themselves would be read again at every character.
  const std::span<const KeyEvent> waiting = std::span(decoded_).subspan(taken_);
  const std::size_t most = std::min(into.size(), waiting.size());
  std::size_t count = 0;
  while (count < most && waiting[count].isText()) {
    into[count] = static_cast<char>(waiting[count].code);
    ++count;
  }
  taken_ += count;
  emptyOnceAllTaken();
  return count;
}

void KeyDecoder::clear() {
  pending_.clear();
  skipping_ = SkippedSequence::none;
  decoded_.clear();
  taken_ = 0;
}

void KeyDecoder::decode(bool timedOut) {
  std::size_t start = 0;
  while (start < pending_.size() || skipping_ != SkippedSequence::none) {
    const std::string_view bytes = std::string_view(pending_).substr(start);
    if (skipping_ != SkippedSequence::none) {
      const Skip skip = skipping_ == SkippedSequence::controlSequence
                            ? skipControlSequence(bytes)
                            : skipControlString(bytes, timedOut);
      start += skip.length;
      // Timed out, the sequence is over whether it ended or not.
      if (!skip.ended && !timedOut) break;
      skipping_ = SkippedSequence::none;
      continue;
    }
    // Printable ASCII, nearly all of any paste, is its own key.
    if (isPrintableAscii(bytes[0])) {
      for (; start < pending_.size() && isPrintableAscii(pending_[start]); ++start) {
        decoded_.push_back(KeyEvent::character(static_cast<std::uint8_t>(pending_[start])));
      }
      continue;
    }
    const Parse step = parseKey(bytes, timedOut, true);
    if (!step) break;
    BRAINTEASERS_ASSERT(step->length > 0);
    if (step->press) {
      if (const std::optional<KeyEvent> key = keyEventOf(*step->press)) decoded_.push_back(*key);
    }
    start += step->length;
    skipping_ = step->rest;
  }
  pending_.erase(0, start);
  // At most the one key not yet complete.
  BRAINTEASERS_ASSERT(pending_.size() <= maxSequenceLength);
}

}  // namespace terminal
