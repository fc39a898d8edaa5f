// The curses peer of the comparison benchmark: the same menu and line
// drawn through ncurses, as a small curses program would write them. It
// uses nothing of the C++ library that needs linking, so that, like a
// curses program written in C, it loads only the C library and ncurses.

#include <curses.h>

#include "peer_screen.h"

int main() {
  initscr();
  raw();
  noecho();
  nonl();
  curs_set(0);
  start_color();
  init_pair(1, COLOR_BLACK, COLOR_RED);
  bkgd(COLOR_PAIR(1));
  for (const peers::PlacedText& text : peers::menuTexts) {
    mvaddnstr(text.row - 1, text.column - 1, text.text.data(), static_cast<int>(text.text.size()));
  }
  refresh();

  bool editing = false;
  int lineLength = 0;
  for (bool running = true; running;) {
    int key = getch();
    bool refused = false;
    // What has been typed ahead is taken before the screen is brought up
    // to date.
    nodelay(stdscr, TRUE);
    for (; key != ERR && running; key = getch()) {
      if (peers::endsTheRun(key) || (!editing && (key == 'q' || key == 'Q'))) {
        running = false;
      } else if (!editing && key == '1') {
        editing = true;
        mvaddnstr(peers::promptRow - 1, 0, peers::prompt.data(),
                  static_cast<int>(peers::prompt.size()));
        curs_set(1);
      } else if (editing && lineLength < peers::maximumLineLength) {
        ++lineLength;
        addch(static_cast<chtype>(key));
      } else if (editing) {
        refused = true;
      }
    }
    nodelay(stdscr, FALSE);
    if (refused) beep();
    refresh();
  }
  endwin();
  return 0;
}
