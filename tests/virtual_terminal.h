#pragma once
// A terminal emulated by libvterm for the unit and the end-to-end tests:
// bytes go in as a terminal receives them, cells, cursor and modes come out.
// Its 16 colours are the VGA colours (a terminal themed like the PC), and
// entries 16 to 255 xterm's, so that colours can be compared as RGB in every
// colour mode. It has an alternate screen, as the terminals that matter do.

#include <vterm.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures/fixtures.h"

namespace testing_terminal {

// The PC colour of each of a terminal's 16 colours, which come in ANSI order
// (black, red, green, yellow, blue, magenta, cyan, white, then the bright ones).
inline constexpr std::array<int, 16> pcColourOfAnsi{0, 4,  2,  6,  1, 5,  3,  7,
                                                    8, 12, 10, 14, 9, 13, 11, 15};

inline void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

class VirtualTerminal {
 public:
  VirtualTerminal(int rows, int columns) : rows_(rows), columns_(columns) {
    terminal_ = vterm_new(rows, columns);
    vterm_set_utf8(terminal_, 1);
    screen_ = vterm_obtain_screen(terminal_);
    state_ = vterm_obtain_state(terminal_);
    callbacks_.settermprop = &VirtualTerminal::onProperty;
    callbacks_.bell = &VirtualTerminal::onBell;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    for (std::size_t ansi = 0; ansi < pcColourOfAnsi.size(); ++ansi) {
      const fixtures::Rgb rgb =
          fixtures::vgaColours()[static_cast<std::size_t>(pcColourOfAnsi[ansi])];
      VTermColor colour;
      vterm_color_rgb(&colour, rgb.red, rgb.green, rgb.blue);
      vterm_state_set_palette_color(state_, static_cast<int>(ansi), &colour);
    }
    // The reset reported the power-on modes; only what the bytes do counts.
    properties_.clear();

    modeParser_ = vterm_new(rows, columns);
    parserCallbacks_.escape = &VirtualTerminal::onEscape;
    parserCallbacks_.csi = &VirtualTerminal::onCsi;
    vterm_parser_set_callbacks(modeParser_, &parserCallbacks_, this);
  }
  ~VirtualTerminal() {
    vterm_free(terminal_);
    vterm_free(modeParser_);
  }
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  void feed(std::string_view bytes) {
    vterm_input_write(terminal_, bytes.data(), bytes.size());
    vterm_input_write(modeParser_, bytes.data(), bytes.size());
  }
  void resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(terminal_, rows, columns);
  }
  int rows() const { return rows_; }
  int columns() const { return columns_; }

  struct Cell {
    char32_t character;  // an erased cell reads as a blank
    VTermColor foreground;
    VTermColor background;
    bool blink;
    bool reverse;
    bool otherRendition;  // bold, underline, italic, reverse, or strike-out
  };
  Cell cell(int row, int column) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return {cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]),
            cell.fg,
            cell.bg,
            cell.attrs.blink != 0,
            cell.attrs.reverse != 0,
            cell.attrs.bold || cell.attrs.underline || cell.attrs.italic || cell.attrs.reverse ||
                cell.attrs.strike};
  }
  // libvterm's own palette from entry 16 on differs from xterm's, which
  // the terminals that matter share: a 6 x 6 x 6 cube and 24 greys.
  fixtures::Rgb rgbOf(VTermColor colour) const {
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx >= 16) {
      const int entry = colour.indexed.idx;
      if (entry >= 232) {
        const auto grey = static_cast<std::uint8_t>(8 + 10 * (entry - 232));
        return {grey, grey, grey};
      }
      constexpr std::array<int, 6> levels{0, 95, 135, 175, 215, 255};
      const int cube = entry - 16;
      return {static_cast<std::uint8_t>(levels[static_cast<std::size_t>(cube / 36)]),
              static_cast<std::uint8_t>(levels[static_cast<std::size_t>(cube / 6 % 6)]),
              static_cast<std::uint8_t>(levels[static_cast<std::size_t>(cube % 6)])};
    }
    vterm_screen_convert_color_to_rgb(screen_, &colour);
    return {colour.rgb.red, colour.rgb.green, colour.rgb.blue};
  }
  std::string text(int row) const {
    std::string line;
    for (int column = 1; column <= columns_; ++column) {
      const char32_t c = cell(row, column).character;
      line += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return line;
  }

  struct Cursor {
    int row;
    int column;
  };
  Cursor cursor() const {
    VTermPos position;
    vterm_state_get_cursorpos(state_, &position);
    return {position.row + 1, position.col + 1};
  }
  // Whether the pen for the next character has every attribute off and the
  // default colours, as after SGR 0.
  bool penIsDefault() const {
    for (VTermAttr attribute :
         {VTERM_ATTR_BOLD, VTERM_ATTR_UNDERLINE, VTERM_ATTR_ITALIC, VTERM_ATTR_BLINK,
          VTERM_ATTR_REVERSE, VTERM_ATTR_STRIKE, VTERM_ATTR_FONT}) {
      VTermValue value{};
      vterm_state_get_penattr(state_, attribute, &value);
      if (value.number != 0) return false;
    }
    VTermValue foreground{};
    VTermValue background{};
    vterm_state_get_penattr(state_, VTERM_ATTR_FOREGROUND, &foreground);
    vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &background);
    return VTERM_COLOR_IS_DEFAULT_FG(&foreground.color) &&
           VTERM_COLOR_IS_DEFAULT_BG(&background.color);
  }
  bool cursorVisible() const { return cursorVisible_; }
  bool cursorBlinks() const { return cursorBlinks_; }
  int cursorShape() const { return cursorShape_; }
  bool alternateScreen() const { return alternateScreen_; }
  bool keypadApplicationMode() const { return keypadApplication_; }
  bool cursorKeysApplicationMode() const { return cursorKeysApplication_; }
  // Every terminal property the bytes set, in order.
  const std::vector<VTermProp>& properties() const { return properties_; }
  int bells() const { return bells_; }

 private:
  static int onProperty(VTermProp property, VTermValue* value, void* user) {
    auto* self = static_cast<VirtualTerminal*>(user);
    self->properties_.push_back(property);
    if (property == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
    if (property == VTERM_PROP_CURSORBLINK) self->cursorBlinks_ = value->boolean != 0;
    if (property == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = value->number;
    if (property == VTERM_PROP_ALTSCREEN) self->alternateScreen_ = value->boolean != 0;
    return 1;
  }
  static int onBell(void* user) {
    ++static_cast<VirtualTerminal*>(user)->bells_;
    return 1;
  }
  static int onEscape(const char* bytes, size_t length, void* user) {
    auto* self = static_cast<VirtualTerminal*>(user);
    if (length != 1) return 0;
    switch (bytes[0]) {
      case '=': self->keypadApplication_ = true; break;   // DECKPAM
      case '>': self->keypadApplication_ = false; break;  // DECKPNM
      case 'c':                                           // full reset
        self->keypadApplication_ = false;
        self->cursorKeysApplication_ = false;
        break;
      default: return 0;
    }
    return 1;
  }
  static int onCsi(const char* leader, const long arguments[], int count, const char* intermediates,
                   char command, void* user) {
    auto* self = static_cast<VirtualTerminal*>(user);
    const bool privateMode = leader != nullptr && std::strcmp(leader, "?") == 0;
    const bool noIntermediates = intermediates == nullptr || intermediates[0] == '\0';
    if (!privateMode || !noIntermediates || (command != 'h' && command != 'l')) return 0;
    for (int i = 0; i < count; ++i) {
      if (CSI_ARG(arguments[i]) == 1) self->cursorKeysApplication_ = command == 'h';  // DECCKM
    }
    return 1;
  }

  int rows_;
  int columns_;
  VTerm* terminal_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  // A second parser over the same bytes, for the modes libvterm keeps to
  // itself (keypad and cursor-key modes).
  VTerm* modeParser_ = nullptr;
  VTermParserCallbacks parserCallbacks_{};
  std::vector<VTermProp> properties_;
  bool cursorVisible_ = true;
  bool cursorBlinks_ = true;
  int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool alternateScreen_ = false;
  bool keypadApplication_ = false;
  bool cursorKeysApplication_ = false;
  int bells_ = 0;
};

}  // namespace testing_terminal
