// The curses peer of the comparison benchmark: the same menu and line
// drawn through ncurses, as a small curses program would write them.

#include <curses.h>

#include <string>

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
  for (const layout::PlacedText& text : layout::menuTexts) {
    mvaddstr(text.row - 1, text.column - 1, std::string(text.text).c_str());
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
        mvaddstr(peers::promptRow - 1, 0, std::string(peers::prompt).c_str());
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
