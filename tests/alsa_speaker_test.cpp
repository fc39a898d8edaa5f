// The speaker's sound device: the buffer it asks for, read back from what
// ALSA's null device grants (it grants what it is asked), so that the
// sound keeps within 16 ms of the program's timing.

#include "platform/posix/alsa_speaker.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(AlsaSpeakerTest, AsksForThreePeriodsOf256FramesAt48kHz) {
  if (dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL) == nullptr) {
    GTEST_SKIP() << "no ALSA sound library (libasound.so.2) on this machine";
  }
  const std::optional<platform::posix::AlsaBuffer> granted =
      platform::posix::grantedAlsaBuffer("null");
  ASSERT_TRUE(granted) << "the null device opens and takes the parameters";
  EXPECT_EQ(granted->rateHz, 48'000u);
  EXPECT_EQ(granted->periodFrames, 256);
  EXPECT_EQ(granted->bufferFrames, 768);
}

}  // namespace
