// The tones and the pause of the real program: the menu's tones as they
// reach the sound device, the sound library loaded only for the first tone
// and a run without it, and a pause that spans midnight.
//
// The program runs with the test sound configuration (tone_capture.conf),
// which writes every sample into a WAV file of this test; the tones are read
// back from their zero crossings. The null device behind the capture takes
// samples as fast as they come, so the capture shows pitch, length and
// order, not timing. A tone's start is cut by the time the program took to
// start playing it (the first tone waits for the sound library and the
// device to open); its end is never played after the program's.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures/fixtures.h"
#include "harness.h"
#include "wave_capture.h"

namespace {

using namespace std::chrono_literals;

using fixtures::menuToneSeconds;

// How much of a tone's start the test lets go, far above the figure the
// benchmark measures, so that a busy machine does not fail it.
constexpr double mostCutSeconds = 0.1;

constexpr double pitchTolerance = 0.0005;  // 0.05 %

// The pitch of the tone that the menu key sounds.
double pitchOfChoice(std::string_view key) {
  const std::vector<fixtures::MenuTone>& tones = fixtures::menuTones();
  const auto tone = std::ranges::find(tones, key, &fixtures::MenuTone::key);
  if (tone == tones.end()) throw std::logic_error("no menu tone for key " + std::string(key));
  return tone->pitchHz;
}

class ToneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    capturePath_ = (std::filesystem::temp_directory_path() /
                    ("brainteasers_tone_" + std::to_string(getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav"))
                       .string();
    discardCapture();
  }
  void TearDown() override { discardCapture(); }
  void discardCapture() const { std::filesystem::remove(capturePath_); }
  const std::string& capturePath() const { return capturePath_; }

  e2e::Options options(std::vector<std::string> more = {}) const {
    e2e::Options result;
    result.environment = {"ALSA_CONFIG_PATH=" BRAINTEASERS_TEST_DATA_DIR "/tone_capture.conf",
                          "BRAINTEASERS_TONE_CAPTURE=" + capturePath_};
    result.environment.insert(result.environment.end(), more.begin(), more.end());
    return result;
  }

  // Polls until the tones typed for, of this length in all, have had their
  // time, and the capture holds them but for the start that may be cut;
  // nothing when it does not come.
  std::optional<wave::Capture> captureOf(e2e::Session& session, double seconds) {
    const auto over = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::optional<wave::Capture> capture;
    const bool complete = session.waitUntil([&] {
      capture = wave::readCapture(capturePath_);
      return std::chrono::steady_clock::now() >= over && capture && capture->seconds() >= seconds - mostCutSeconds;
    });
    return complete ? capture : std::nullopt;
  }

  bool captured() const { return std::filesystem::exists(capturePath_); }

  static bool waitForMenu(e2e::Session& session) { return session.waitForText(10, 30, "4) HAPPY BIRTH-DATE"); }

 private:
  std::string capturePath_;
};

TEST_F(ToneTest, EachChoiceSoundsItsToneForHalfASecond) {
  for (const fixtures::MenuTone& c : fixtures::menuTones()) {
    discardCapture();
    e2e::Session session(options());
    ASSERT_TRUE(waitForMenu(session)) << "key " << c.key;
    session.type(c.key);
    const auto capture = captureOf(session, menuToneSeconds());
    ASSERT_TRUE(capture) << "key " << c.key << ": no capture of the whole tone";
    const auto tones = wave::findTones(*capture);
    ASSERT_EQ(tones.size(), 1u) << "key " << c.key;
    EXPECT_NEAR(tones[0].pitchHz, c.pitchHz, c.pitchHz * pitchTolerance) << "key " << c.key;
    // The capture holds the tone and nothing else, its start cut by the
    // time the sound library and the device took to open (a load of at
    // least a sample's time), its end where the program's tone ends.
    EXPECT_LE(capture->seconds(), menuToneSeconds() - 1.0 / capture->rate) << "key " << c.key;
  }
}

TEST_F(ToneTest, TonesOfSuccessiveChoicesComeInOrder) {
  e2e::Session session(options());
  ASSERT_TRUE(waitForMenu(session));
  session.type("1");
  ASSERT_TRUE(session.waitForLine("Pick a number from 1 to 9 ="));
  session.type("7\r");
  // Four pauses of two seconds.
  ASSERT_TRUE(session.waitForLine("you wanna try another?", 15s));
  session.type("n\r");
  ASSERT_TRUE(waitForMenu(session));
  session.type("2");
  const auto capture = captureOf(session, 2 * menuToneSeconds());
  ASSERT_TRUE(capture);
  const auto tones = wave::findTones(*capture);
  ASSERT_EQ(tones.size(), 2u);
  const double firstPitchHz = pitchOfChoice("1");
  const double secondPitchHz = pitchOfChoice("2");
  EXPECT_NEAR(tones[0].pitchHz, firstPitchHz, firstPitchHz * pitchTolerance);
  EXPECT_NEAR(tones[1].pitchHz, secondPitchHz, secondPitchHz * pitchTolerance);
  // Where one tone gives way to the next is known to half a period of the
  // lower tone. Neither lasts longer than the program's tone.
  const double boundaryTolerance = 0.5 / firstPitchHz;
  for (const wave::Tone& tone : tones) {
    EXPECT_LE(tone.lengthSeconds, menuToneSeconds() + boundaryTolerance);
    EXPECT_GE(tone.lengthSeconds, menuToneSeconds() - mostCutSeconds);
  }
}

// Whether the running program has the sound library mapped.
bool soundLibraryLoaded(const e2e::Session& session) {
  std::ifstream maps("/proc/" + std::to_string(session.processId()) + "/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find("/libasound.so.2") != std::string::npos;
}

TEST_F(ToneTest, TheSoundLibraryIsLoadedForTheFirstTone) {
  e2e::Session session(options());
  ASSERT_TRUE(waitForMenu(session));
  EXPECT_FALSE(soundLibraryLoaded(session)) << "not linked: the menu is drawn without it";
  session.type("1");
  ASSERT_TRUE(captureOf(session, menuToneSeconds()));
  EXPECT_TRUE(soundLibraryLoaded(session));
}

TEST_F(ToneTest, WithoutTheSoundLibraryTheRunGoesOnSilently) {
  // The stand-in for a machine without ALSA: dlopen of libasound.so.2 fails.
  e2e::Session session(options({
      "LD_PRELOAD=" BRAINTEASERS_HIDE_SOUND_LIBRARY,
      // A build with the address sanitizer wants its runtime loaded first.
      "ASAN_OPTIONS=verify_asan_link_order=0",
  }));
  ASSERT_TRUE(waitForMenu(session));
  session.type("1");
  ASSERT_TRUE(session.waitForLine("Pick a number from 1 to 9 ="));
  EXPECT_FALSE(soundLibraryLoaded(session));
  // A break, and a key for its pause, end the run.
  session.type("\x03");
  ASSERT_TRUE(session.waitForLine("Hit any key to return to system"));
  // The pause lets keys held from before go by first.
  EXPECT_FALSE(session.waitForExit(500ms).has_value()) << "the pause waits for a key";
  session.type("x");
  const std::optional<e2e::ExitStatus> status = session.waitForExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited) << "signal " << status->signal;
  EXPECT_EQ(status->code, 130) << "as after any break";
  EXPECT_FALSE(captured()) << "nothing reached a sound device";
}

TEST_F(ToneTest, NoSoundOpensNoSoundDeviceAndTheTrickGoesOn) {
  std::vector<std::string> argv{BRAINTEASERS_BINARY, "--no-sound"};
  e2e::Session session(argv, options());
  ASSERT_TRUE(waitForMenu(session));
  session.type("1");
  ASSERT_TRUE(session.waitForLine("Pick a number from 1 to 9 ="));
  // With sound, the whole tone is in the capture within this time (the
  // test above); silent, the device is never opened.
  EXPECT_FALSE(session.waitUntil([&] { return std::filesystem::exists(capturePath()); }, 1s))
      << "the sound device was opened";
  session.type("7\r");
  ASSERT_TRUE(session.waitForLine("let's multiply that by 3: 7 x 3 = 21"));
}

// Over SSH the sound device is the remote machine's: silent unless asked for.
TEST_F(ToneTest, InAnSshSessionTheTonesAreSilentUnlessSoundIsAskedFor) {
  const struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string variable;
    bool heard;
  } cases[] = {
      {"SSH_CONNECTION", {}, "SSH_CONNECTION=192.0.2.1 50000 192.0.2.2 22", false},
      {"SSH_TTY", {}, "SSH_TTY=/dev/pts/9", false},
      {"SSH_CONNECTION and --sound", {"--sound"}, "SSH_CONNECTION=192.0.2.1 50000 192.0.2.2 22", true},
  };
  for (const Case& c : cases) {
    discardCapture();
    std::vector<std::string> argv{BRAINTEASERS_BINARY};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    e2e::Session session(argv, options({c.variable}));
    ASSERT_TRUE(waitForMenu(session)) << c.name;
    session.type("1");
    ASSERT_TRUE(session.waitForLine("Pick a number from 1 to 9 =")) << c.name;
    if (c.heard) {
      EXPECT_TRUE(captureOf(session, menuToneSeconds())) << c.name << ": the tone was not played";
    } else {
      EXPECT_FALSE(session.waitUntil([&] { return captured(); }, 1s)) << c.name << ": the sound device was opened";
      EXPECT_FALSE(soundLibraryLoaded(session)) << c.name;
    }
  }
}

TEST_F(ToneTest, PauseAcrossMidnightEndsLikeAnyOther) {
  // The wall clock starts a second before midnight, so the first pause of
  // the trick spans it; monotonic time stays real, which the tone channel
  // and the waits on condition variables need.
  e2e::Session session(options({
      "LD_PRELOAD=" BRAINTEASERS_FAKETIME_LIBRARY,
      "FAKETIME=@2026-12-22 23:59:59",
      "FAKETIME_DONT_FAKE_MONOTONIC=1",
      // A build with the address sanitizer wants its runtime loaded first.
      "ASAN_OPTIONS=verify_asan_link_order=0",
  }));
  ASSERT_TRUE(waitForMenu(session));
  session.type("1");
  ASSERT_TRUE(session.waitForLine("Pick a number from 1 to 9 ="));
  session.type("7\r");
  ASSERT_TRUE(session.waitForLine("let's multiply that by 3: 7 x 3 = 21"));
  EXPECT_TRUE(session.waitForLine("let's add 1 to that: 21 + 1 = 22", 6s)) << "the pause that spans midnight ends";
}

}  // namespace
