// The speaker of a build without a sound library: always silent.

#include "console/silent_speaker.h"
#include "platform/posix/speaker.h"

namespace platform::posix {

std::unique_ptr<console::Speaker> openSpeaker(bool, console::Clock&) {
  return std::make_unique<console::SilentSpeaker>();
}

}  // namespace platform::posix
