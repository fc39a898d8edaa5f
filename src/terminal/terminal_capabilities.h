#pragma once
// What a terminal can do, as far as the writer needs to know: it sends its
// own xterm-compatible sequences and only asks these few questions. The
// defaults are an xterm-compatible terminal, as nearly every terminal
// emulator is.

namespace terminal {

struct TerminalCapabilities {
  // Whether the terminal's capabilities were read from a description of it.
  bool described = false;
  // Whether the cursor can be placed anywhere with the ECMA-48 CUP
  // sequence: false for a hard-copy or "dumb" terminal, an entry without
  // cursor addressing, one whose addressing is not ECMA-48 (a VT52), and
  // an empty TERM.
  bool addressable = true;
  // bce: erasing fills with the current background colour. Without it the
  // erased cells take the terminal's default background.
  bool backgroundErase = true;
  // colors: how many colours SGR can select; 0 for none.
  int colours = 16;
  // Ss: whether the entry says that DECSCUSR sets the cursor's shape (see
  // cursor_shape_support.h for what decides where it does not).
  bool cursorShape = true;
};

}  // namespace terminal
