// Which terminals are sent DECSCUSR: those whose entry has Ss, those whose
// family is known from TERM or the variables its emulator sets, tmux always,
// and under GNU screen the terminal around it; no other.

#include "terminal/cursor_shape_support.h"

#include <gtest/gtest.h>

namespace {

using terminal::CursorShapeEnvironment;

TEST(CursorShapeSupportTest, GoesToTheFamiliesKnownToTakeItAndNoOther) {
  const struct Case {
    const char* name;
    bool entryHasCursorShape;
    CursorShapeEnvironment environment;
    bool sent;
  } cases[] = {
      // The entry decides where it has Ss (xterm, st, Alacritty, VTE's).
      {"xterm", true, {.term = "xterm-256color", .xtermVersion = "XTerm(379)"}, true},
      {"an entry with Ss", true, {.term = "st-256color"}, true},
      {"no entry: xterm-compatible", true, {.term = "no-such-terminal"}, true},
      // Entries without Ss of terminals that take DECSCUSR.
      {"urxvt by TERM", false, {.term = "rxvt-unicode-256color", .colorTerm = "rxvt-xpm"}, true},
      {"urxvt, 8 colours", false, {.term = "rxvt-unicode"}, true},
      {"kitty by TERM", false, {.term = "xterm-kitty"}, true},
      {"kitty by KITTY_WINDOW_ID", false, {.term = "xterm-256color", .kittyWindowId = "1"}, true},
      {"mlterm by TERM", false, {.term = "mlterm"}, true},
      {"mlterm by MLTERM", false, {.term = "xterm", .mlterm = "3.9.3"}, true},
      {"konsole's own entry",
       false,
       {.term = "konsole-256color", .konsoleVersion = "230804"},
       true},
      {"VTE with a bare entry", false, {.term = "xterm-color", .vteVersion = "7006"}, true},
      {"Alacritty by its window", false, {.term = "xterm", .alacrittyWindowId = "94"}, true},
      {"WezTerm", false, {.term = "xterm", .termProgram = "WezTerm"}, true},
      {"iTerm2", false, {.term = "xterm", .termProgram = "iTerm.app"}, true},
      // Too old to take it, or not known to: nothing is sent.
      {"VTE before 0.39", false, {.term = "xterm-color", .vteVersion = "3600"}, false},
      {"Konsole before 18.07.70", false, {.term = "konsole", .konsoleVersion = "180400"}, false},
      {"VTE_VERSION not a number", false, {.term = "xterm-color", .vteVersion = "new"}, false},
      {"the Linux console", false, {.term = "linux"}, false},
      {"rxvt, not rxvt-unicode", false, {.term = "rxvt"}, false},
      {"a family's name as a prefix only", false, {.term = "stterm-like"}, false},
      {"Apple's Terminal", false, {.term = "xterm", .termProgram = "Apple_Terminal"}, false},
      {"vt100", false, {.term = "vt100"}, false},
      // tmux takes the sequence and passes it on where the outer terminal
      // shows it, whatever its TERM.
      {"tmux as screen", false, {.term = "screen", .tmux = "/tmp/tmux-0/default,1,0"}, true},
      {"tmux's own entry",
       true,
       {.term = "tmux-256color", .tmux = "/tmp/tmux-0/default,1,0"},
       true},
      {"tmux's entry without TMUX (over ssh)", false, {.term = "tmux-256color"}, true},
      // GNU screen passes it on as it is: the terminal around it decides.
      {"screen in kitty",
       false,
       {.term = "screen", .screenSession = "1.pts-0", .kittyWindowId = "1"},
       true},
      {"screen in urxvt",
       false,
       {.term = "screen-256color", .screenSession = "1.x", .colorTerm = "rxvt-xpm"},
       true},
      {"screen in xterm",
       false,
       {.term = "screen", .screenSession = "1.x", .xtermVersion = "XTerm(379)"},
       true},
      {"screen in VTE",
       false,
       {.term = "screen.xterm-256color", .screenSession = "1.x", .vteVersion = "7006"},
       true},
      {"screen on the Linux console", false, {.term = "screen", .screenSession = "1.tty1"}, false},
      {"screen's TERM over ssh, nothing known", false, {.term = "screen-256color"}, false},
      {"screen with an xterm TERM set inside, outer unknown",
       true,
       {.term = "xterm-256color", .screenSession = "1.tty1"},
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminal::sendsCursorShape(c.entryHasCursorShape, c.environment), c.sent)
        << c.name << " (TERM=" << c.environment.term << ")";
  }
}

}  // namespace
