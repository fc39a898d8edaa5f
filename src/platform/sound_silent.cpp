// The speaker of a build without a sound library: always silent.

#include "platform/silent_speaker.h"
#include "platform/sound.h"

namespace platform {

std::unique_ptr<console::Speaker> openSpeaker(bool) { return std::make_unique<SilentSpeaker>(); }

}  // namespace platform
