// Draws the README's pictures from what the real binary shows in the
// harness's terminal: the main menu, and the first brain-teaser with 7 up to
// its closing question.
//
//   render_screens <directory> [NAME=VALUE...]
//
// writes <directory>/menu.svg and <directory>/trick.svg; the NAME=VALUE
// entries go into the program's environment (a faster clock, for example).

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "harness.h"
#include "screen_svg.h"

namespace {

// Row texts lose their trailing blanks, so search without them.
bool rowShows(e2e::Session& session, std::string_view text) {
  for (int row = 1; row <= 25; ++row) {
    if (session.rowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

bool write(e2e::Session& session, const std::string& path) {
  std::ofstream file(path);
  file << e2e::screenSvg(session);
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace std::chrono_literals;
  if (argc < 2) {
    std::cerr << "usage: render_screens <directory> [NAME=VALUE...]\n";
    return 2;
  }
  const std::string directory = argv[1];
  e2e::Options options;
  options.environment.assign(argv + 2, argv + argc);
  e2e::Session session(options);

  // The menu, once it is drawn and the program waits for a key.
  if (!session.waitForText(14, 17, "(When you've had enough, press Q to quit.)") || !session.waitForIdle()) {
    std::cerr << "render_screens: the menu did not appear\n";
    return 1;
  }
  if (!write(session, directory + "/menu.svg")) return 1;

  session.type("1");
  if (!session.waitUntil([&] { return rowShows(session, "Pick a number from 1 to 9 ="); })) {
    std::cerr << "render_screens: the first brain-teaser did not start\n";
    return 1;
  }
  session.type("7\r");
  // Four pauses of two seconds each, unless the clock runs faster.
  if (!session.waitUntil([&] { return rowShows(session, "you wanna try another?"); }, 60s) ||
      !session.waitForIdle()) {
    std::cerr << "render_screens: the closing question did not appear\n";
    return 1;
  }
  if (!write(session, directory + "/trick.svg")) return 1;
  session.type("n\rq");
  session.waitForExit();
  return 0;
}
