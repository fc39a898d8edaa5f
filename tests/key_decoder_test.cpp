// The key decoder: the byte sequences of each terminal family and the PC key
// presses they give, UTF-8 text, malformed and unknown input, and the
// timeout that tells a lone Esc from the start of a sequence.

#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using console::KeyEvent;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using terminal::KeyDecoder;

// Feeds byte strings with made-up arrival times to a terminal::KeyDecoder and compares the keys
// that come out with tables of expected ones. Bytes go in through feed, decoded keys leave through
// take or takeText, and input that could still grow is held until its deadline, when expire or a
// later feed settles it. The rows of completeCases are used by several tests, which deliver them
// whole, byte by byte, with a key behind them or between typed text, so a new row is checked in
// all these ways. Time is just the number passed in, so no test really waits.
KeyEvent ch(std::uint8_t code) { return KeyEvent::character(code); }
// The same number means different keys in the two kinds: ext(72) is the Up key, while ch(72) is
// the letter H.
KeyEvent ext(std::uint8_t code) { return KeyEvent::extended(code); }

// The keys as text, so that a failure shows what came out.
std::string describe(const std::vector<KeyEvent>& keys) {
  std::string text;
  for (const KeyEvent& key : keys) {
    if (!text.empty()) text += ", ";
    // The tests compare these texts and not the keys themselves, so the kind has to be part of
    // them; without it Up and H would both read 72 and pass for each other.
    text += key.kind == console::KeyKind::extended ? "ext " : "char ";
    text += std::to_string(key.code);
  }
  // An empty list gets a visible word, so a failure message shows that no key came out instead of
  // an empty string.
  return text.empty() ? "(none)" : text;
}

// Makes the bytes of a case readable in a failure message, since a raw escape sequence could act
// on the terminal that shows it. Printable ASCII stays as it is, and any other byte is spelled
// out: the bytes of Up read "ESC [A".
std::string printable(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xc3 would be negative, pass the test for control bytes
    // and index hexDigits below its start.
    const auto byte = static_cast<unsigned char>(c);
    // This test has to come first, because 0x1b is also below 0x20 and would otherwise be spelled
    // in hexadecimal.
    if (byte == 0x1b) {
      text += "ESC ";
    } else if (byte < 0x20 || byte >= 0x7f) {
      constexpr char hexDigits[] = "0123456789abcdef";
      // The two halves of the byte pick the digits: 0xc3 gives 12 and 3, so "\xc3 ". The blank
      // after it keeps the code apart from the text that follows.
      text += {'\\', 'x', hexDigits[byte / 16], hexDigits[byte % 16], ' '};
    } else {
      text += c;
    }
  }
  return text;
}

// Empties the queue of finished keys, in order. A sequence that is still incomplete stays in the
// decoder, so a test can call this between two feeds without breaking the sequence.
std::vector<KeyEvent> takeAll(KeyDecoder& decoder) {
  std::vector<KeyEvent> keys;
  while (const std::optional<KeyEvent> key = decoder.take()) keys.push_back(*key);
  return keys;
}

// One input and the keys it must give, in order. An empty list of keys is an expectation too: the
// bytes must be taken without giving anything.
struct Case {
  const char* name;
  // A std::string and not a pointer, because the row for NUL holds a zero byte that would end a C
  // string. When adding a row, split the literal before a letter or digit that is a hexadecimal
  // digit, as in "\x1b" "a", or the compiler takes it into the escape.
  std::string bytes;
  std::vector<KeyEvent> keys;
};

// Complete input: every key comes out at once, without waiting for the
// timeout.
// clang-format off
const Case completeCases[] = {
    // xterm, and VTE, Konsole, kitty and the other xterm-like terminals.
    {"xterm F1", "\x1bOP", {ext(59)}},
    {"xterm F4", "\x1bOS", {ext(62)}},
    {"xterm F5", "\x1b[15~", {ext(63)}},
    {"xterm F10", "\x1b[21~", {ext(68)}},
    {"xterm F11", "\x1b[23~", {ext(133)}},
    {"xterm F12", "\x1b[24~", {ext(134)}},
    {"xterm Shift+F1", "\x1b[1;2P", {ext(84)}},
    {"xterm Ctrl+F1", "\x1b[1;5P", {ext(94)}},
    {"xterm Alt+F1", "\x1b[1;3P", {ext(104)}},
    {"xterm Shift+F5", "\x1b[15;2~", {ext(88)}},
    {"xterm Shift+F10", "\x1b[21;2~", {ext(93)}},
    {"xterm Ctrl+F10", "\x1b[21;5~", {ext(103)}},
    {"xterm Alt+F10", "\x1b[21;3~", {ext(113)}},
    {"xterm Shift+F11", "\x1b[23;2~", {ext(135)}},
    {"xterm Shift+F12", "\x1b[24;2~", {ext(136)}},
    {"xterm Ctrl+F11", "\x1b[23;5~", {ext(137)}},
    {"xterm Ctrl+F12", "\x1b[24;5~", {ext(138)}},
    {"xterm Alt+F11", "\x1b[23;3~", {ext(139)}},
    {"xterm Alt+F12", "\x1b[24;3~", {ext(140)}},
    {"xterm Ctrl+Shift+F2 is Ctrl+F2", "\x1b[1;6Q", {ext(95)}},
    {"xterm Ctrl+Alt+F3 is Alt+F3", "\x1b[1;7R", {ext(106)}},
    {"xterm Meta+F4 is Alt+F4", "\x1b[1;9S", {ext(107)}},
    {"xterm Up", "\x1b[A", {ext(72)}},
    {"xterm Down", "\x1b[B", {ext(80)}},
    {"xterm Right", "\x1b[C", {ext(77)}},
    {"xterm Left", "\x1b[D", {ext(75)}},
    {"xterm Home", "\x1b[H", {ext(71)}},
    {"xterm End", "\x1b[F", {ext(79)}},
    {"xterm Up, application mode", "\x1bOA", {ext(72)}},
    {"xterm Down, application mode", "\x1bOB", {ext(80)}},
    {"xterm Right, application mode", "\x1bOC", {ext(77)}},
    {"xterm Left, application mode", "\x1bOD", {ext(75)}},
    {"xterm Home, application mode", "\x1bOH", {ext(71)}},
    {"xterm End, application mode", "\x1bOF", {ext(79)}},
    {"xterm Ins", "\x1b[2~", {ext(82)}},
    {"xterm Del", "\x1b[3~", {ext(83)}},
    {"xterm PgUp", "\x1b[5~", {ext(73)}},
    {"xterm PgDn", "\x1b[6~", {ext(81)}},
    {"xterm Ctrl+Left", "\x1b[1;5D", {ext(115)}},
    {"xterm Ctrl+Right", "\x1b[1;5C", {ext(116)}},
    {"xterm Ctrl+End", "\x1b[1;5F", {ext(117)}},
    {"xterm Ctrl+Home", "\x1b[1;5H", {ext(119)}},
    {"xterm Ctrl+PgUp", "\x1b[5;5~", {ext(132)}},
    {"xterm Ctrl+PgDn", "\x1b[6;5~", {ext(118)}},
    {"xterm Shift+Left is Left", "\x1b[1;2D", {ext(75)}},
    {"xterm Shift+Del is Del", "\x1b[3;2~", {ext(83)}},
    {"xterm Ctrl+Shift+Right is Ctrl+Right", "\x1b[1;6C", {ext(116)}},
    {"xterm Shift+Tab", "\x1b[Z", {ext(15)}},
    // Keys the PC has but the program does not recognise get their PC codes;
    // the keyboard drops them.
    {"xterm Ctrl+Up", "\x1b[1;5A", {ext(141)}},
    {"xterm Alt+Up", "\x1b[1;3A", {ext(152)}},
    {"xterm Ctrl+Del", "\x1b[3;5~", {ext(147)}},
    {"xterm keypad 5", "\x1b[E", {ext(76)}},
    {"older xterm Shift+F1 (SS3 with modifier)", "\x1bO2P", {ext(84)}},
    {"older xterm Ctrl+F4 (SS3 with modifier)", "\x1bO5S", {ext(97)}},
    {"VTE Ctrl+Shift+Home is Ctrl+Home", "\x1b[1;6H", {ext(119)}},
    // Alt: the terminal's Meta sends Escape before the key.
    {"Alt+q", "\x1bq", {ext(16)}},
    {"Alt+p", "\x1bp", {ext(25)}},
    {"Alt+a", "\x1b" "a", {ext(30)}},
    {"Alt+l", "\x1bl", {ext(38)}},
    {"Alt+z", "\x1bz", {ext(44)}},
    {"Alt+m", "\x1bm", {ext(50)}},
    {"Alt+Z (shifted) is Alt+Z", "\x1bZ", {ext(44)}},
    {"Alt+1", "\x1b" "1", {ext(120)}},
    {"Alt+9", "\x1b" "9", {ext(128)}},
    {"Alt+0", "\x1b" "0", {ext(129)}},
    {"Alt+-", "\x1b-", {ext(130)}},
    {"Alt+=", "\x1b=", {ext(131)}},
    {"Alt+Backspace", "\x1b\x7f", {ext(14)}},
    {"Alt+Enter", "\x1b\r", {ext(28)}},
    {"Alt+! has no PC code", "\x1b!", {}},
    {"Alt+Ctrl+A has no PC code", "\x1b\x01", {}},
    {"Alt+e-acute has no PC code", "\x1b\xc3\xa9", {}},
    {"ESC ESC ESC x is Alt+Esc, Alt+X", "\x1b\x1b\x1bx", {ext(1), ext(45)}},
    // Control characters and the terminal's Backspace.
    {"NUL is Ctrl+2", std::string(1, '\0'), {ext(3)}},
    {"Ctrl+A", "\x01", {ch(1)}},
    {"Ctrl+C", "\x03", {ch(3)}},
    {"Ctrl+H", "\x08", {ch(8)}},
    {"Tab", "\t", {ch(9)}},
    {"Ctrl+J, Ctrl+Enter", "\n", {ch(10)}},
    {"Enter", "\r", {ch(13)}},
    {"Ctrl+Z", "\x1a", {ch(26)}},
    {"Ctrl+\\", "\x1c", {ch(28)}},
    {"Ctrl+]", "\x1d", {ch(29)}},
    {"Ctrl+_", "\x1f", {ch(31)}},
    {"Backspace (DEL) is the PC's Backspace", "\x7f", {ch(8)}},
    {"typed text", "Ab 1~", {ch('A'), ch('b'), ch(' '), ch('1'), ch('~')}},
    // tmux and screen.
    {"tmux, screen Home", "\x1b[1~", {ext(71)}},
    {"tmux, screen End", "\x1b[4~", {ext(79)}},
    // The Linux console.
    {"Linux F1", "\x1b[[A", {ext(59)}},
    {"Linux F2", "\x1b[[B", {ext(60)}},
    {"Linux F5", "\x1b[[E", {ext(63)}},
    {"Linux F6", "\x1b[17~", {ext(64)}},
    {"Linux Shift+F3", "\x1b[25~", {ext(86)}},
    {"Linux Shift+F10", "\x1b[34~", {ext(93)}},
    {"Linux keypad 5", "\x1b[G", {ext(76)}},
    {"Linux unknown ESC [ [ key", "\x1b[[Z", {}},
    {"Linux key broken off by a control byte", "\x1b[[\x03", {ch(3)}},
    // rxvt.
    {"rxvt Home", "\x1b[7~", {ext(71)}},
    {"rxvt End", "\x1b[8~", {ext(79)}},
    {"rxvt F1", "\x1b[11~", {ext(59)}},
    {"rxvt F4", "\x1b[14~", {ext(62)}},
    {"rxvt Shift+F4", "\x1b[26~", {ext(87)}},
    {"rxvt Ctrl+F1", "\x1b[11^", {ext(94)}},
    {"rxvt Ctrl+F12", "\x1b[24^", {ext(138)}},
    {"rxvt Shift+F11", "\x1b[23$", {ext(135)}},
    {"rxvt Ctrl+Shift+F3 is Ctrl+F3", "\x1b[25^", {ext(96)}},
    {"rxvt Ctrl+Shift+F12 is Ctrl+F12", "\x1b[24@", {ext(138)}},
    {"rxvt Shift+Up is Up", "\x1b[a", {ext(72)}},
    {"rxvt Shift+Home is Home", "\x1b[7$", {ext(71)}},
    {"rxvt Shift+Ins is Ins", "\x1b[2$", {ext(82)}},
    {"rxvt Ctrl+Left", "\x1bOd", {ext(115)}},
    {"rxvt Ctrl+Right", "\x1bOc", {ext(116)}},
    {"rxvt Ctrl+Up", "\x1bOa", {ext(141)}},
    {"rxvt Ctrl+Home", "\x1b[7^", {ext(119)}},
    {"rxvt Ctrl+End", "\x1b[8^", {ext(117)}},
    {"rxvt Ctrl+PgUp", "\x1b[5^", {ext(132)}},
    {"rxvt Ctrl+PgDn", "\x1b[6^", {ext(118)}},
    {"rxvt Ctrl+Ins", "\x1b[2^", {ext(146)}},
    {"rxvt Alt+F1", "\x1b\x1b[11~", {ext(104)}},
    {"rxvt Alt+Left", "\x1b\x1b[D", {ext(155)}},
    // UTF-8 text becomes code page 437.
    {"e acute", "\xc3\xa9", {ch(130)}},
    {"sharp s", "\xc3\x9f", {ch(225)}},
    {"no-break space", "\xc2\xa0", {ch(255)}},
    {"alpha", "\xce\xb1", {ch(224)}},
    {"identical to", "\xe2\x89\xa1", {ch(240)}},
    {"superscript two", "\xc2\xb2", {ch(253)}},
    {"euro sign has no code", "\xe2\x82\xac", {}},
    {"emoji has no code", "\xf0\x9f\x98\x80", {}},
    {"C1 control has no code", "\xc2\x9b", {}},
    // The symbols of the control codes are text, never Ctrl keys: dropped.
    {"symbol of 1, white smiling face", "\xe2\x98\xba", {}},
    {"symbol of 2, black smiling face", "\xe2\x98\xbb", {}},
    {"symbol of 3, black heart suit", "\xe2\x99\xa5", {}},
    {"symbol of 4, black diamond suit", "\xe2\x99\xa6", {}},
    {"symbol of 5, black club suit", "\xe2\x99\xa3", {}},
    {"symbol of 6, black spade suit", "\xe2\x99\xa0", {}},
    {"symbol of 7, bullet", "\xe2\x80\xa2", {}},
    {"symbol of 8, inverse bullet", "\xe2\x97\x98", {}},
    {"symbol of 9, white circle", "\xe2\x97\x8b", {}},
    {"symbol of 10, inverse white circle", "\xe2\x97\x99", {}},
    {"symbol of 11, male sign", "\xe2\x99\x82", {}},
    {"symbol of 12, female sign", "\xe2\x99\x80", {}},
    {"symbol of 13, eighth note", "\xe2\x99\xaa", {}},
    {"symbol of 14, beamed eighth notes", "\xe2\x99\xab", {}},
    {"symbol of 15, white sun with rays", "\xe2\x98\xbc", {}},
    {"symbol of 16, black right-pointing pointer", "\xe2\x96\xba", {}},
    {"symbol of 17, black left-pointing pointer", "\xe2\x97\x84", {}},
    {"symbol of 18, up down arrow", "\xe2\x86\x95", {}},
    {"symbol of 19, double exclamation mark", "\xe2\x80\xbc", {}},
    {"symbol of 20, pilcrow sign", "\xc2\xb6", {}},
    {"symbol of 21, section sign", "\xc2\xa7", {}},
    {"symbol of 22, black rectangle", "\xe2\x96\xac", {}},
    {"symbol of 23, up down arrow with base", "\xe2\x86\xa8", {}},
    {"symbol of 24, upwards arrow", "\xe2\x86\x91", {}},
    {"symbol of 25, downwards arrow", "\xe2\x86\x93", {}},
    {"symbol of 26, rightwards arrow", "\xe2\x86\x92", {}},
    {"symbol of 27, leftwards arrow", "\xe2\x86\x90", {}},
    {"symbol of 28, right angle", "\xe2\x88\x9f", {}},
    {"symbol of 29, left right arrow", "\xe2\x86\x94", {}},
    {"symbol of 30, black up-pointing triangle", "\xe2\x96\xb2", {}},
    {"symbol of 31, black down-pointing triangle", "\xe2\x96\xbc", {}},
    {"symbol of 127, house", "\xe2\x8c\x82", {}},
    // Malformed UTF-8: the longest bad start is dropped, the rest decoded.
    {"invalid byte FF", "\xff" "a", {ch('a')}},
    {"lone continuation byte", "\x80" "a", {ch('a')}},
    {"lead byte then ASCII", "\xc3(", {ch('(')}},
    {"three-byte lead cut short", "\xe2\x82" "a", {ch('a')}},
    {"overlong slash", "\xc0\xaf" "a", {ch('a')}},
    {"overlong three-byte form", "\xe0\x80\xaf", {}},
    {"surrogate", "\xed\xa0\x80", {}},
    {"beyond U+10FFFF", "\xf4\x90\x80\x80", {}},
    {"lead byte then a sequence", "\xc3\x1b[A", {ext(72)}},
    // Unknown and malformed sequences are dropped and take nothing after them.
    {"unknown numbered key", "\x1b[99~", {}},
    {"unknown SS3 key", "\x1bOx", {}},
    {"Super+F1", "\x1b[1;17P", {}},
    {"three parameters", "\x1b[27;5;9~", {}},
    {"private parameter", "\x1b[?1;2c", {}},
    {"SGR mouse report", "\x1b[<0;10;5M", {}},
    {"sequence broken off by a control byte", "\x1b[1;\x03", {ch(3)}},
    {"sequence broken off by ESC", "\x1b[1;\x1b[B", {ext(80)}},
    {"paste markers dropped, text kept", "\x1b[200~hi\x1b[201~", {ch('h'), ch('i')}},
    {"ESC [ then a control byte is Alt+[", "\x1b[\x01", {ext(26), ch(1)}},
    {"ESC O then a control byte is Alt+O", "\x1bO\r", {ext(24), ch(13)}},
    // Control sequences by their byte classes: parameters 0x30 to 0x3F,
    // intermediates 0x20 to 0x2F, a final byte 0x40 to 0x7E, however long.
    {"cursor shape with an intermediate", "\x1b[3 q", {}},
    {"cursor shape, then a key", "\x1b[1 qz", {ch('z')}},
    {"intermediate without parameters", "\x1b[ q", {}},
    {"parameter after an intermediate", "\x1b[ 1q", {}},
    {"DEC mode report: $ after a private parameter", "\x1b[?2026;2$y", {}},
    {"SS3 with an intermediate", "\x1bO q", {}},
    {"40 parameter digits", "\x1b[" + std::string(40, '1') + "q", {}},
    {"1000 parameter bytes", "\x1b[" + std::string(1000, ';') + "q", {}},
    {"a key's sequence padded past the longest held is no key",
     "\x1b[1;" + std::string(40, '0') + "5D", {}},
    {"long sequence broken off by UTF-8", "\x1b[" + std::string(40, '1') + "\xc3\xa9", {ch(130)}},
    // Control strings: OSC, DCS, SOS, APC, PM, ended by BEL or ST (ESC \).
    {"OSC window title ended by BEL", "\x1b]0;a title\x07", {}},
    {"OSC window title ended by ST", "\x1b]2;a title\x1b\\", {}},
    {"OSC with UTF-8 and control bytes", "\x1b]0;\xc3\xa9t\xc3\xa9\r\x03\x07", {}},
    {"OSC of 1000 bytes", "\x1b]0;" + std::string(1000, 'a') + "\x07", {}},
    {"DCS status string", "\x1bP1$r0m\x1b\\", {}},
    {"APC string", "\x1b_Gi=1;OK\x1b\\", {}},
    {"PM string", "\x1b^a note\x1b\\", {}},
    {"SOS string ended by ST", "\x1bXsos\x1b\\", {}},
    {"SOS string ended by BEL", "\x1bXsos\x07", {}},
    {"Alt before a control string", "\x1b\x1b]0;a title\x07", {}},
    {"string broken off by a sequence", "\x1b]0;a ti\x1b[A", {ext(72)}},
    {"string broken off by a lone ESC and a key", "\x1b]0;a ti\x1bq", {ext(16)}},
};
// clang-format on

TEST(KeyDecoderTest, CompleteInputGivesItsKeysAtOnce) {
  for (const Case& c : completeCases) {
    // A new decoder for each row keeps a sequence left open by one row from swallowing the start
    // of the next.
    KeyDecoder decoder;
    decoder.feed(c.bytes, nanoseconds{0});
    EXPECT_EQ(describe(takeAll(decoder)), describe(c.keys)) << c.name << ": " << printable(c.bytes);
    // This matters most for rows that expect no keys: an unknown sequence such as ESC [99~ must
    // have been recognised as ended, not merely be held back.
    EXPECT_FALSE(decoder.deadline()) << c.name << ": nothing is left waiting";
  }
}

TEST(KeyDecoderTest, InputSplitAcrossReadsGivesTheSameKeys) {
  for (const Case& c : completeCases) {
    KeyDecoder decoder;
    std::vector<KeyEvent> keys;
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
      // Byte i arrives at i milliseconds. The rows of 1000 bytes and more thus take about a second
      // in all, far beyond the timeout, and pass only because the wait is counted from the latest
      // byte and not from the Esc.
      decoder.feed(c.bytes.substr(i, 1), milliseconds{static_cast<long>(i)});
      // Taking after every byte would expose a key given too early, such as an Esc after the first
      // byte of ESC [A. Taking only at the end would show the same keys but would not mix reading
      // with feeding.
      for (const KeyEvent& key : takeAll(decoder)) keys.push_back(key);
    }
    EXPECT_EQ(describe(keys), describe(c.keys))
        << c.name << ", byte by byte: " << printable(c.bytes);
  }
}

TEST(KeyDecoderTest, TheKeyAfterAnyInputComesThrough) {
  for (const Case& c : completeCases) {
    KeyDecoder decoder;
    // The x follows in the same feed, with no time between. It must not be swallowed by a sequence
    // that is still open, nor turn into Alt+X, which is ext(45), because of an Esc left over.
    decoder.feed(c.bytes + "x", nanoseconds{0});
    std::vector<KeyEvent> expected = c.keys;
    expected.push_back(ch('x'));
    EXPECT_EQ(describe(takeAll(decoder)), describe(expected))
        << c.name << ", then x: " << printable(c.bytes);
  }
}

// Input that could still be the start of a longer key: nothing comes out
// until the timeout, then the keys it stands for on its own.
const Case timedOutCases[] = {
    {"lone Esc", "\x1b", {ch(27)}},
    {"text then Esc", "ab\x1b", {ch('a'), ch('b'), ch(27)}},
    {"ESC O is Alt+O", "\x1bO", {ext(24)}},
    {"ESC [ is Alt+[", "\x1b[", {ext(26)}},
    {"ESC ESC is Alt+Esc", "\x1b\x1b", {ext(1)}},
    {"incomplete sequence dropped", "\x1b[1;5", {}},
    {"incomplete Linux key dropped", "\x1b[[", {}},
    {"incomplete UTF-8 dropped", "\xe2\x98", {}},
    {"Alt with incomplete UTF-8 dropped", "\x1b\xc3", {}},
    {"ESC P is Alt+P, not a control string", "\x1bP", {ext(25)}},
    {"ESC ] is Alt+], not a control string", "\x1b]", {ext(27)}},
    {"ESC X is Alt+X, not a control string", "\x1bX", {ext(45)}},
    {"unfinished long sequence dropped", "\x1b[" + std::string(1000, ';'), {}},
    {"unfinished control string dropped", "\x1b]0;" + std::string(1000, 'a'), {}},
    {"ESC at the end of an unfinished string dropped, not Esc", "\x1bPq\x1b", {}},
};

// Then a key typed at the timeout comes through as itself.
TEST(KeyDecoderTest, IncompleteInputIsResolvedByTheTimeout) {
  for (const Case& c : timedOutCases) {
    KeyDecoder decoder;
    // A start other than zero shows that the deadline is counted from the time of the feed.
    const nanoseconds fedAt = milliseconds{1000};
    decoder.feed(c.bytes, fedAt);
    // Keys in front of the unfinished part do not wait for it: for "ab" and Esc, a and b come out
    // here and only the Esc is held. They are kept to be joined with what the timeout gives.
    const std::vector<KeyEvent> before = takeAll(decoder);
    // Everything below relies on this deadline, so a wrong one ends the test here instead of
    // causing a row of failures that follow from it.
    ASSERT_EQ(decoder.deadline(), fedAt + KeyDecoder::escapeTimeout) << c.name;
    // One nanosecond early must change nothing. Together with the call at the full timeout this
    // pins the limit as inclusive: input is settled at the deadline itself, not after it.
    decoder.expire(fedAt + KeyDecoder::escapeTimeout - nanoseconds{1});
    EXPECT_FALSE(decoder.take()) << c.name << ": nothing before the timeout";
    decoder.expire(fedAt + KeyDecoder::escapeTimeout);
    std::vector<KeyEvent> keys = before;
    for (const KeyEvent& key : takeAll(decoder)) keys.push_back(key);
    EXPECT_EQ(describe(keys), describe(c.keys)) << c.name << ": " << printable(c.bytes);
    EXPECT_FALSE(decoder.deadline()) << c.name << ": nothing is left waiting";
    // The time is the same as that of the expiry, so only the expiry can have settled the old
    // input. A leftover Esc would make this x Alt+X, and a control string still open would swallow
    // it.
    decoder.feed("x", fedAt + KeyDecoder::escapeTimeout);
    EXPECT_EQ(describe(takeAll(decoder)), describe({ch('x')})) << c.name << ", then x";
  }
}

// No call to expire is made here: feed itself has to compare the new time with the deadline and
// settle a lone Esc before it looks at the new byte. Otherwise a program that read late would turn
// Esc and x into Alt+X.
TEST(KeyDecoderTest, EscThenAKeyIsAltOnlyWithinTheTimeout) {
  struct Timing {
    const char* name;
    nanoseconds letterAt;
    std::vector<KeyEvent> keys;
  };
  // The limit is written out as 25 milliseconds and not taken from escapeTimeout, so changing that
  // constant means changing these rows too.
  const Timing timings[] = {
      {"x soon after Esc", milliseconds{10}, {ext(45)}},
      {"x just before the timeout", milliseconds{25} - nanoseconds{1}, {ext(45)}},
      {"x at the timeout", milliseconds{25}, {ch(27), ch('x')}},
      {"x long after Esc", milliseconds{500}, {ch(27), ch('x')}},
  };
  for (const Timing& t : timings) {
    KeyDecoder decoder;
    decoder.feed("\x1b", nanoseconds{0});
    decoder.feed("x", t.letterAt);
    EXPECT_EQ(describe(takeAll(decoder)), describe(t.keys)) << t.name;
  }
}

TEST(KeyDecoderTest, TheTimeoutRunsFromTheLastByteOfTheSequence) {
  KeyDecoder decoder;
  decoder.feed("\x1b", milliseconds{0});
  // The Esc alone would run out at 25 milliseconds. These bytes arrive at 20 and move the deadline
  // to 20 + 25 = 45.
  decoder.feed("[1;", milliseconds{20});
  EXPECT_EQ(decoder.deadline(), milliseconds{45});
  // 30 is past the first deadline but before the second, so the sequence has to survive this call.
  decoder.expire(milliseconds{30});
  // Arriving at 40, before 45, this completes ESC [1;5D, which is Ctrl+Left, ext(115). Had the
  // sequence been dropped at 30, a 5 and a D would come out as typed text.
  decoder.feed("5D", milliseconds{40});
  EXPECT_EQ(describe(takeAll(decoder)), describe({ext(115)}));
}

TEST(KeyDecoderTest, ASequenceOfAnyLengthInManyReadsIsTakenUpToItsEnd) {
  // Both inputs are some 10000 bytes long, so the decoder has to find their end without relying on
  // having kept all of them.
  const Case cases[] = {
      {"control sequence", "\x1b[" + std::string(10000, '1') + "q", {}},
      {"control string", "\x1b]0;" + std::string(10000, 'a') + "\x1b\\", {}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    nanoseconds now{0};
    // Seven bytes a read, one millisecond apart, makes over 1400 reads; substr cuts the last one
    // short at the end of the string.
    for (std::size_t i = 0; i < c.bytes.size(); i += 7) {
      decoder.feed(c.bytes.substr(i, 7), now);
      now += milliseconds{1};
    }
    decoder.feed("x", now);
    // Nothing was taken during the loop, so a key wrongly made from the middle of the sequence
    // would still be queued and show up in front of the x.
    EXPECT_EQ(describe(takeAll(decoder)), describe({ch('x')})) << c.name;
    EXPECT_FALSE(decoder.deadline()) << c.name << ": nothing is left waiting";
  }
}

// Text taken in runs of up to three, any other key one at a time, with the
// rest of the bytes fed while keys are still waiting: the same keys in the
// same order, no key taken as text that is none.
TEST(KeyDecoderTest, TextTakenInRunsGivesTheSameKeys) {
  for (const Case& c : completeCases) {
    // Typed text on both sides makes a run stop at a key that is not text and start again after
    // it. The closing characters are a hard test: ~ ends many key sequences and a blank may stand
    // inside one, so a sequence left open would take them.
    const std::string bytes = "ab" + c.bytes + "c~ d";
    std::vector<KeyEvent> expected = {ch('a'), ch('b')};
    expected.insert(expected.end(), c.keys.begin(), c.keys.end());
    for (const char typed : std::string("c~ d")) {
      expected.push_back(ch(static_cast<std::uint8_t>(typed)));
    }
    KeyDecoder decoder;
    std::vector<KeyEvent> keys;
    // Asks for text first and takes a single key only when there is none at the front of the
    // queue. Since a call does one or the other, the order of the keys is kept.
    auto takeSome = [&] {
      // The small buffer forces longer text to be split over several runs, so what does not fit
      // has to stay queued for the next call.
      char text[3];
      const std::size_t count = decoder.takeText(text);
      for (std::size_t i = 0; i < count; ++i) {
        // A run is recorded as characters whatever it held, so an extended key passed off as text
        // shows as "char" where "ext" is expected.
        keys.push_back(ch(static_cast<std::uint8_t>(text[i])));
      }
      if (count > 0) return;
      if (const std::optional<KeyEvent> key = decoder.take()) keys.push_back(*key);
    };
    // The cut often falls inside the sequence: for Up the bytes are "ab", ESC [A and "c~ d", nine
    // in all, so the first four end after ESC [ and the A comes with the second feed.
    const std::size_t half = bytes.size() / 2;
    decoder.feed(bytes.substr(0, half), nanoseconds{0});
    // Just one call, so that keys can still be waiting at the next feed: of the five characters
    // "abAb " it takes three and leaves two, and the new keys must queue up behind them.
    takeSome();
    // One nanosecond later is well within the timeout, so a sequence cut in two is joined again.
    decoder.feed(bytes.substr(half), nanoseconds{1});
    while (decoder.hasKey()) takeSome();
    EXPECT_EQ(describe(keys), describe(expected)) << c.name << ": " << printable(bytes);
  }
}

TEST(KeyDecoderTest, ClearForgetsDecodedKeysAndThePartialSequence) {
  // Each input has two finished keys and then an unfinished part of a different sort: a short
  // control sequence, one of 40 digits, and a control string. Clearing has to reset the decoder in
  // every one of these states.
  const std::string partials[] = {"ab\x1b[1", "ab\x1b[" + std::string(40, '1'), "ab\x1b]0;a ti"};
  for (const std::string& partial : partials) {
    KeyDecoder decoder;
    decoder.feed(partial, nanoseconds{0});
    decoder.clear();
    // The a and b were decoded before the call to clear, so either would come out here if only the
    // partial sequence had been dropped.
    EXPECT_FALSE(decoder.take()) << printable(partial);
    EXPECT_FALSE(decoder.deadline()) << printable(partial);
    // A is a valid final byte of a control sequence and ordinary content of a control string, so
    // in any state left over it would not come out as the letter.
    decoder.feed("A", nanoseconds{1});
    EXPECT_EQ(describe(takeAll(decoder)), describe({ch('A')}))
        << printable(partial) << ": A does not end what came before";
  }
}

}  // namespace
