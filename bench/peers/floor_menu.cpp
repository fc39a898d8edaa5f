// The floor of the comparison benchmark: the fewest bytes and system calls
// that draw the menu and echo a typed line, written straight to the
// terminal as escape sequences. One read takes whatever has been typed, one
// write echoes what of it fits in the line, with the bell when some did not.

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "peer_screen.h"

namespace {

char output[8192];
std::size_t outputLength = 0;

void put(std::string_view bytes) {
  std::memcpy(output + outputLength, bytes.data(), bytes.size());
  outputLength += bytes.size();
}

void putPosition(int row, int column) {
  outputLength += static_cast<std::size_t>(std::snprintf(
      output + outputLength, sizeof output - outputLength, "\x1b[%d;%dH", row, column));
}

void flush() {
  for (std::size_t written = 0; written < outputLength;) {
    const ssize_t count = write(STDOUT_FILENO, output + written, outputLength - written);
    if (count <= 0) break;
    written += static_cast<std::size_t>(count);
  }
  outputLength = 0;
}

}  // namespace

int main() {
  termios original{};
  tcgetattr(STDIN_FILENO, &original);
  termios raw = original;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);

  put("\x1b[?25l\x1b[38;2;0;0;0;48;2;170;0;0m\x1b[2J");
  for (const peers::PlacedText& text : peers::menuTexts) {
    putPosition(text.row, text.column);
    put(text.text);
  }
  flush();

  char input[4096];
  bool editing = false;
  int lineLength = 0;
  for (bool running = true; running;) {
    const ssize_t count = read(STDIN_FILENO, input, sizeof input);
    if (count <= 0) break;
    bool refused = false;
    for (ssize_t i = 0; i < count && running; ++i) {
      const char key = input[i];
      if (peers::endsTheRun(key) || (!editing && (key == 'q' || key == 'Q'))) {
        running = false;
      } else if (!editing && key == '1') {
        editing = true;
        putPosition(peers::promptRow, 1);
        put(peers::prompt);
        put("\x1b[?25h");
      } else if (editing && lineLength < peers::maximumLineLength) {
        ++lineLength;
        put({&key, 1});
      } else if (editing) {
        refused = true;
      }
    }
    if (refused) put("\a");
    flush();
  }

  put("\x1b[0m\x1b[?25h\r\n");
  flush();
  tcsetattr(STDIN_FILENO, TCSANOW, &original);
  return 0;
}
