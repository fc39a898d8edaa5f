#pragma once
// A terminal emulated by libvterm for the tests: bytes go in as a terminal
// receives them, cells, cursor and modes come out. Its 16 colours are the
// VGA colours (a terminal themed like the PC), so that colours can be
// compared as RGB in every colour mode.

#include <vterm.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal_colours.h"

namespace testing_terminal {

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
    vterm_screen_reset(screen_, 1);
    // ANSI colour n is the PC colour whose ANSI number is n.
    constexpr std::array<int, 8> pcOfAnsi{0, 4, 2, 6, 1, 5, 3, 7};
    for (int ansi = 0; ansi < 16; ++ansi) {
      const platform::Rgb rgb =
          platform::vgaColour(pcOfAnsi[static_cast<std::size_t>(ansi % 8)] + (ansi / 8) * 8);
      VTermColor colour;
      vterm_color_rgb(&colour, rgb.red, rgb.green, rgb.blue);
      vterm_state_set_palette_color(state_, ansi, &colour);
    }
    // The reset reported the power-on modes; only what the bytes do counts.
    properties_.clear();
  }
  ~VirtualTerminal() { vterm_free(terminal_); }
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  void feed(std::string_view bytes) { vterm_input_write(terminal_, bytes.data(), bytes.size()); }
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
    bool otherRendition;  // bold, underline, italic, reverse, or strike-out
  };
  Cell cell(int row, int column) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return {cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]), cell.fg, cell.bg,
            cell.attrs.blink != 0,
            cell.attrs.bold || cell.attrs.underline || cell.attrs.italic || cell.attrs.reverse ||
                cell.attrs.strike};
  }
  // libvterm's own palette from entry 16 on differs from xterm's, which
  // the terminals that matter share: a 6 x 6 x 6 cube and 24 greys.
  platform::Rgb rgbOf(VTermColor colour) const {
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
  bool cursorVisible() const { return cursorVisible_; }
  bool cursorBlinks() const { return cursorBlinks_; }
  int cursorShape() const { return cursorShape_; }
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
    return 1;
  }
  static int onBell(void* user) {
    ++static_cast<VirtualTerminal*>(user)->bells_;
    return 1;
  }

  int rows_;
  int columns_;
  VTerm* terminal_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  std::vector<VTermProp> properties_;
  bool cursorVisible_ = true;
  bool cursorBlinks_ = true;
  int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  int bells_ = 0;
};

}  // namespace testing_terminal
