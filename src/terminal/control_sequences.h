#pragma once
// Every ECMA-48 and DEC control sequence the terminal is sent, by name, so
// that the writer's code says what it asks for. Where a parameter takes its
// default, the sequence leaves it out: fewer bytes for the same effect.

#include <string>

namespace terminal {

inline constexpr char controlSequenceIntroducer[] = "\x1b[";  // CSI

inline constexpr char hideCursor[] = "\x1b[?25l";  // DECTCEM off
inline constexpr char showCursor[] = "\x1b[?25h";  // DECTCEM on
// DECSCUSR: a blinking block, a blinking underline, or the terminal's own.
inline constexpr char blinkingBlockCursor[] = "\x1b[1 q";
inline constexpr char blinkingUnderlineCursor[] = "\x1b[3 q";
inline constexpr char defaultCursorShape[] = "\x1b[0 q";

inline constexpr char resetRendition[] = "\x1b[0m";     // SGR 0
inline constexpr char eraseScreen[] = "\x1b[2J";        // ED 2
inline constexpr char eraseToScreenEnd[] = "\x1b[J";    // ED 0
inline constexpr char eraseToLineEnd[] = "\x1b[K";      // EL 0
inline constexpr char resetScrollMargins[] = "\x1b[r";  // DECSTBM: the whole screen
inline constexpr char reverseIndex[] = "\x1bM";         // RI: up a row, scrolling at the top

// CSI n final, leaving out the parameter when it is 1, the default.
inline std::string controlSequence(int count, char final) {
  std::string bytes = controlSequenceIntroducer;
  if (count != 1) bytes += std::to_string(count);
  bytes += final;
  return bytes;
}

// CUP: the row is left out when both are 1, the column when it is 1.
inline std::string cursorPosition(int row, int column) {
  std::string bytes = controlSequenceIntroducer;
  if (row != 1 || column != 1) bytes += std::to_string(row);
  if (column != 1) {
    bytes += ';';
    bytes += std::to_string(column);
  }
  bytes += 'H';
  return bytes;
}

// DECSTBM: scrolling inside rows top to bottom. It homes the cursor.
inline std::string scrollMargins(int top, int bottom) {
  return controlSequenceIntroducer + std::to_string(top) + ";" + std::to_string(bottom) + "r";
}

// SGR parameters besides the colours (terminal_colours.h has those).
inline constexpr char resetParameter[] = "0";
inline constexpr char blinkParameter[] = "5";
inline constexpr char steadyParameter[] = "25";  // not blinking

// SGR with its parameters joined by ';'.
inline std::string selectGraphicRendition(const std::string& parameters) {
  return controlSequenceIntroducer + parameters + "m";
}

}  // namespace terminal
