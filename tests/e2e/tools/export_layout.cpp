// Writes what the end-to-end tests expect of the screen and the tones as
// JSON on standard output, for the page's browser tests: the VGA colours,
// the menu and quit screens, the worked example of each brain-teaser and
// the menu's tones. One source of these for the terminal and the page.

#include <cstdio>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "menu_layout.h"
#include "menu_tones.h"
#include "quit_layout.h"
#include "vga_colours.h"
#include "worked_examples.h"

namespace {

// The texts are ASCII: only quotes, backslashes and control characters
// need escapes.
std::string quoted(std::string_view text) {
  std::string json = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      json += escape;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

template <class Items, class Write>
std::string list(const Items& items, Write write) {
  std::string json = "[";
  for (const auto& item : items) json += (json.size() == 1 ? "" : ", ") + write(item);
  return json + "]";
}

template <std::size_t count>
std::string placed(const std::array<layout::PlacedText, count>& texts) {
  return list(texts, [](const layout::PlacedText& text) {
    return "{\"row\": " + std::to_string(text.row) + ", \"column\": " + std::to_string(text.column) +
           ", \"text\": " + quoted(text.text) + "}";
  });
}

std::string texts(const std::vector<std::string>& rows) {
  return list(rows, [](const std::string& row) { return quoted(row); });
}

}  // namespace

int main() {
  std::string json = "{\n  \"vgaColours\": [";
  for (int colour = 0; colour < 16; ++colour) {
    const testing_terminal::Rgb rgb = testing_terminal::vgaColours[static_cast<std::size_t>(colour)];
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x", rgb.red, rgb.green, rgb.blue);
    json += (colour == 0 ? "\"#" : ", \"#") + std::string(hex) + "\"";
  }
  json += "],\n  \"screen\": {\"foreground\": 0, \"background\": 4, \"border\": 4}";
  json += ",\n  \"menu\": " + placed(layout::menuTexts);
  json += ",\n  \"quit\": " + placed(layout::quitTexts);
  json += ",\n  \"workedExamples\": " +
          list(layout::workedExamples, [](const layout::TrickSession& trick) {
            return "{\"key\": " + quoted(trick.key) + ", \"answers\": " +
                   list(trick.answers,
                        [](const layout::Answer& answer) {
                          return "{\"question\": " + quoted(answer.question) +
                                 ", \"keys\": " + quoted(answer.keys) + "}";
                        }) +
                   ", \"rows\": " + texts(trick.rows) + "}";
          });
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.9f", e2e::menuToneSeconds);
  json += ",\n  \"menuToneSeconds\": " + std::string(seconds);
  json += ",\n  \"menuTones\": " + list(e2e::menuTones, [](const e2e::MenuTone& tone) {
            char pitch[32];
            std::snprintf(pitch, sizeof pitch, "%.6f", e2e::pitchOfDivisor(tone.divisor));
            return "{\"key\": " + quoted(tone.key) + ", \"frequencyHz\": " + pitch + "}";
          });
  json += "\n}\n";
  std::fputs(json.c_str(), stdout);
}
