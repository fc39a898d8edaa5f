#pragma once
// The speaker for the run: the sound device when sound is wanted and the
// build has one, else the silent speaker.

#include <memory>

#include "console/clock.h"
#include "console/speaker.h"

namespace platform::posix {

// The tones start on `clock`, the tone channel's.
std::unique_ptr<console::Speaker> openSpeaker(bool soundWanted, console::Clock& clock);

}  // namespace platform::posix
