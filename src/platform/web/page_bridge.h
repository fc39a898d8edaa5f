#pragma once
// The calls between the program and its page: the page's script (web/page.js)
// owns the terminal emulator, the typed bytes, the audio context and the
// line shown when the run has ended; the program reaches them only through
// these functions.

#include <chrono>
#include <cstddef>
#include <string_view>

#include "console/clock.h"

namespace platform::web {

// Bytes for the terminal emulator (UTF-8 and control sequences).
void writeToPage(std::string_view bytes);
// Moves the bytes typed since the last call (UTF-8, as the terminal sends
// them) into buffer; gives their count, at most capacity.
std::size_t takeTypedBytes(char* buffer, std::size_t capacity);
// Sleeps until a byte is typed, or at most timeoutMilliseconds (negative:
// no limit). Returns at once if bytes are waiting.
void awaitTyping(int timeoutMilliseconds);

// A colour 0xRRGGBB for the page around the terminal.
void showBorderColour(unsigned rgb);
// The terminal's 16 colours, 0xRRGGBB each, in the terminal's own order
// (black, red, green, yellow, blue, magenta, cyan, white, then the bright
// ones).
void setTerminalPalette(const unsigned (&rgb)[16]);

// A square wave that starts at `startsAt` on the page's monotonic clock
// (monotonicTime), or, when it `follows`, as the tone scheduled before it
// ends.
void scheduleTone(double frequencyHz, double seconds, std::chrono::nanoseconds startsAt,
                  bool follows);
// Silences the tone sounding and drops every scheduled one.
void cancelTones();
void soundBell();

// The local time of day, from the page's Date.
console::TimeOfDay localTimeOfDay();
// The page's monotonic clock (performance.now()).
std::chrono::nanoseconds monotonicTime();
// Gives the page back its event loop for at least this long.
void sleepMilliseconds(unsigned milliseconds);

// The run has ended with this exit code: the page says so in words and
// offers to start again.
void announceEnd(int exitCode);

}  // namespace platform::web
