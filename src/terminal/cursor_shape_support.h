#pragma once
// Whether the terminal is sent DECSCUSR, the sequence that shows insert and
// overwrite by the cursor's shape.
//
// The terminal's entry says so with Ss. Where it does not, the terminal is
// known by its family, from TERM and the variables its emulator sets, as
// terminal editors know it: DECSCUSR goes to the families known to take it
// and to no other, since a terminal that does not know the sequence may
// print part of it (the Linux console shows its final "q"). tmux takes the
// sequence itself and passes it on as far as the terminal around it shows
// it; GNU screen passes it on unchanged, so under screen the terminal around
// it decides, known by the variables it left in the environment.

#include <string_view>

namespace terminal {

// The environment as it concerns the cursor's shape; an empty text is a
// variable that is not set (the environment is never read here).
struct CursorShapeEnvironment {
  std::string_view term{};               // TERM
  std::string_view tmux{};               // TMUX: inside tmux
  std::string_view screenSession{};      // STY: inside GNU screen
  std::string_view kittyWindowId{};      // KITTY_WINDOW_ID: kitty
  std::string_view vteVersion{};         // VTE_VERSION: VTE (xfce4-terminal, lxterminal, ...)
  std::string_view konsoleVersion{};     // KONSOLE_VERSION: Konsole
  std::string_view xtermVersion{};       // XTERM_VERSION: xterm
  std::string_view mlterm{};             // MLTERM: mlterm
  std::string_view alacrittyWindowId{};  // ALACRITTY_WINDOW_ID: Alacritty
  std::string_view termProgram{};        // TERM_PROGRAM
  std::string_view colorTerm{};          // COLORTERM: rxvt-xpm from urxvt
};

// entryHasCursorShape: the entry has Ss, or there is no entry for TERM (an
// unknown name is taken to be xterm-compatible).
bool sendsCursorShape(bool entryHasCursorShape, const CursorShapeEnvironment& environment);

}  // namespace terminal
