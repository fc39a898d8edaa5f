// The speaker of a build with ALSA.

#include "platform/alsa_speaker.h"
#include "platform/silent_speaker.h"
#include "platform/sound.h"

namespace platform {

std::unique_ptr<console::Speaker> openSpeaker(bool soundWanted) {
  if (!soundWanted) return std::make_unique<SilentSpeaker>();
  return std::make_unique<AlsaSpeaker>();
}

}  // namespace platform
