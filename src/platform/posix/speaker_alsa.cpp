// The speaker of a build with ALSA.

#include "console/silent_speaker.h"
#include "platform/posix/alsa_speaker.h"
#include "platform/posix/speaker.h"

namespace platform::posix {

std::unique_ptr<console::Speaker> openSpeaker(bool soundWanted, console::Clock& clock) {
  if (!soundWanted) return std::make_unique<console::SilentSpeaker>();
  return std::make_unique<AlsaSpeaker>(clock);
}

}  // namespace platform::posix
