// brainteasers: four arithmetic brain-teasers on a text screen.

#include <memory>

#include "app/program.h"
#include "platform/alsa_speaker.h"
#include "platform/standard_descriptors.h"
#include "platform/standard_streams.h"
#include "platform/system_clock.h"
#include "platform/terminal.h"

int main() {
  platform::prepareStandardDescriptors();
  const console::StandardHandles handles = platform::standardHandles();
  platform::StandardInput standardInput;
  platform::StandardOutput standardOutput;
  platform::SystemClock clock;
  platform::AlsaSpeaker speaker;
  const std::unique_ptr<platform::Terminal> terminal = platform::openTerminal();
  return app::runProgram(app::Platform{*terminal, *terminal, *terminal, clock, speaker,
                                       standardInput, standardOutput, handles,
                                       BRAINTEASERS_MODULE_NAME});
}
