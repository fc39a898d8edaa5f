#pragma once
// The real terminal writer as the console's display: each update's bytes
// counted instead of sent. An update is a frame with something in
// it, or held bells: as on the terminal, a bell is held until the next
// update and goes out with it, one BEL each.

#include <chrono>
#include <cstddef>

#include "console/display.h"
#include "terminal/terminal_writer.h"

namespace bench {

class WriterDisplay final : public console::Display {
 public:
  explicit WriterDisplay(terminal::TerminalFeatures features = {terminal::ColourMode::trueColour,
                                                                true, true})
      : writer(features) {}

  void present(const console::Screen& screen) override {
    const std::size_t bytes = writer.frame(screen).size() + bellsHeld_;
    if (bytes > 0) ++updates;
    bytesWritten += static_cast<long>(bytes);
    bellsHeld_ = 0;
  }
  void ringBell(const console::Screen&) override {
    ++bells;
    ++bellsHeld_;
  }
  void sleepFor(console::Clock& clock, std::chrono::nanoseconds duration) override {
    clock.sleepFor(duration);
  }

  terminal::TerminalWriter writer;
  long updates = 0;
  long bells = 0;
  long bytesWritten = 0;

 private:
  std::size_t bellsHeld_ = 0;
};

}  // namespace bench
