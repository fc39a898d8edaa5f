// brainteasers in a web page: the same program on the page's terminal
// emulator, audio context and clocks.
//
// A page has no standard input or output of its own: both count as the
// console, so the keyboard never reads standard input and every report goes
// to the screen.

#include <optional>

#include "app/build_settings.h"
#include "app/program.h"
#include "platform/web/page_bridge.h"
#include "platform/web/page_clock.h"
#include "platform/web/page_speaker.h"
#include "platform/web/page_terminal.h"

namespace {

// Never read: input that is the console comes from the key source.
class NoStandardInput final : public console::ByteSource {
 public:
  std::optional<std::uint8_t> readByte() override { return std::nullopt; }
};

// Never written: output that is the console goes to the screen.
class NoStandardOutput final : public console::ByteSink {
 public:
  void write(std::uint8_t) override {}
};

}  // namespace

int main() {
  platform::web::PageTerminal terminal;
  platform::web::PageClock clock;
  platform::web::PageSpeaker speaker;
  NoStandardInput standardInput;
  NoStandardOutput standardOutput;
  const int exitCode = app::runProgram(
      app::Platform{terminal, terminal, terminal, clock, speaker, standardInput, standardOutput,
                    console::Redirection{}, app::buildSettings::moduleName,
                    app::buildSettings::catalogPhoneNumber});
  platform::web::announceEnd(exitCode);
  return exitCode;
}
