// The families that take DECSCUSR, and since when:
//   - xterm (patch 252), st, foot, Alacritty, WezTerm, iTerm2, the editor
//     terminal of VS Code (xterm.js);
//   - rxvt-unicode from 9.21 (its TERM; it sets COLORTERM to rxvt-xpm);
//   - kitty, mlterm;
//   - VTE from 0.39 (VTE_VERSION 3900): xfce4-terminal, lxterminal, GNOME
//     Terminal and the rest;
//   - Konsole from 18.07.70 (KONSOLE_VERSION 180770); before, it took only
//     its own OSC 50.

#include "terminal/cursor_shape_support.h"

#include <charconv>

namespace terminal {
namespace {

// A version variable's number; 0 when it is not one.
long versionOf(std::string_view text) {
  long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc{} && end == text.data() + text.size() ? number : 0;
}

// TERM names the family itself or one of its forms (rxvt-unicode-256color).
bool namedBy(std::string_view term, std::string_view family) {
  return term.starts_with(family) && (term.size() == family.size() || term[family.size()] == '-');
}

// What the variables of the emulator say, TERM aside.
bool emulatorTakesCursorShape(const CursorShapeEnvironment& environment) {
  constexpr long firstVte = 3900;
  constexpr long firstKonsole = 180770;
  const std::string_view program = environment.termProgram;
  return !environment.kittyWindowId.empty() || !environment.xtermVersion.empty() ||
         !environment.mlterm.empty() || !environment.alacrittyWindowId.empty() ||
         versionOf(environment.vteVersion) >= firstVte ||
         versionOf(environment.konsoleVersion) >= firstKonsole ||
         environment.colorTerm.starts_with("rxvt") || program == "iTerm.app" ||
         program == "WezTerm" || program == "vscode";
}

bool familyTakesCursorShape(std::string_view term) {
  for (std::string_view family :
       {"xterm-kitty", "rxvt-unicode", "mlterm", "st", "foot", "alacritty", "wezterm"}) {
    if (namedBy(term, family)) return true;
  }
  return false;
}

}  // namespace

bool sendsCursorShape(bool entryHasCursorShape, const CursorShapeEnvironment& environment) {
  const std::string_view term = environment.term;
  if (!environment.tmux.empty() || namedBy(term, "tmux")) return true;
  // screen's own names: screen, screen-256color, screen.xterm-256color.
  const bool underScreen =
      !environment.screenSession.empty() || namedBy(term, "screen") || term.starts_with("screen.");
  if (underScreen) return emulatorTakesCursorShape(environment);
  return entryHasCursorShape || familyTakesCursorShape(term) ||
         emulatorTakesCursorShape(environment);
}

}  // namespace terminal
