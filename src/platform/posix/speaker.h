#pragma once
// The speaker for the run: the sound device when sound is wanted and the
// build has one, else the silent speaker.

#include <memory>

#include "console/speaker.h"

namespace platform::posix {

std::unique_ptr<console::Speaker> openSpeaker(bool soundWanted);

}  // namespace platform::posix
