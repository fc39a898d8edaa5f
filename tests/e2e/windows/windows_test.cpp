// The Windows edition end to end: brainteasers.exe run by Wine, which draws
// the console in the pseudo-terminal; the menu cell for cell, a brain-teaser
// played through with keys, Ctrl+C while an answer is typed, the quit key,
// and a menu tone as Wine's sound driver plays it.
//
// Every wait is on the screen's text: Wine's console process reads the
// terminal, not the program, so the program's being idle tells nothing.
// Wine's start takes a while, and a Wine program started just after
// another has ended now and then stalls for ten seconds in Wine (before a
// trick's first prompt, or at its end), so those waits are longer.
// The environment (a fresh Wine prefix, WINEDEBUG=-all, the sound drivers
// off, a persistent wineserver) comes from the test command.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "screens.h"
#include "wave_capture.h"

namespace e2e {
namespace {

constexpr auto startDeadline = 20s;

std::vector<std::string> wineProgram() { return {BRAINTEASERS_WINE, BRAINTEASERS_WINDOWS_PROGRAM}; }

bool waitForMenu(Session& session) { return waitForScreen(session, menuTexts(), startDeadline); }

// The row that shows the text, 0 when none does.
int rowShowing(Session& session, const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (session.rowText(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

// Chooses the first trick at the menu and types keys at its prompt; whether
// the prompt then shows the answer.
bool typeAnswerToTrickOne(Session& session, std::string_view keys, std::string_view answer) {
  const std::string prompt = "Pick a number from 1 to 9 =";
  session.type("1");
  if (!session.waitForLine(prompt, startDeadline)) return false;
  session.type(keys);
  return session.waitUntil([&] {
    const int row = rowShowing(session, prompt);
    return row != 0 && session.rowText(row).ends_with(prompt + " " + std::string(answer));
  });
}

// The terminal's modes that Wine's console takes for the run, as they were
// before it.
void expectTerminalAsFound(const Session& session, const std::string& context) {
  const termios now = session.terminalSettings();
  const termios& before = session.initialSettings();
  const tcflag_t localModes = ICANON | ECHO | ISIG | IEXTEN;
  EXPECT_EQ(now.c_lflag & localModes, before.c_lflag & localModes) << context;
  EXPECT_EQ(now.c_iflag & (ICRNL | IXON), before.c_iflag & (ICRNL | IXON)) << context;
  EXPECT_EQ(now.c_oflag & OPOST, before.c_oflag & OPOST) << context;
}

TEST(WindowsConsole, DrawsTheMenuCellForCellBlackOnRed) {
  Session session(wineProgram(), {});
  EXPECT_TRUE(waitForMenu(session)) << describe(differences(session, menuTexts()));
  // Wine's console shows the console's cursor state in an update of its own,
  // which may come just after the cells.
  EXPECT_TRUE(session.waitUntil([&] { return !session.cursor().visible; })) << "the cursor stays shown at the menu";
  EXPECT_EQ(session.bells(), 0);
}

TEST(WindowsConsole, QuitKeyLeavesTheNoticeAndTheConsoleAsFound) {
  for (const char* key : {"q", "Q"}) {
    Session session(wineProgram(), {});
    ASSERT_TRUE(waitForMenu(session)) << key << ": " << describe(differences(session, menuTexts()));
    session.type(key);
    const std::optional<ExitStatus> status = session.waitForExit(startDeadline);
    ASSERT_TRUE(status.has_value()) << key << ": still running";
    EXPECT_TRUE(status->exited) << key << ": ended by signal " << status->signal;
    EXPECT_EQ(status->code, 0) << key;
    const std::vector<std::string> found = differences(session, quitTexts());
    EXPECT_TRUE(found.empty()) << key << ": " << describe(found);
    const CursorView cursor = session.cursor();
    EXPECT_EQ(cursor.row, 3) << key << ": the cursor below the notice";
    EXPECT_EQ(cursor.column, 1) << key;
    EXPECT_TRUE(cursor.visible) << key << ": the cursor shown again";
    expectTerminalAsFound(session, std::string("key ") + key);
  }
}

TEST(WindowsConsole, PlaysABrainTeaserThroughWithEditingKeys) {
  Session session(wineProgram(), {});
  ASSERT_TRUE(waitForMenu(session));
  // 7, 9, Left, Del: the line editor's keys from Wine's key records.
  ASSERT_TRUE(typeAnswerToTrickOne(session, "79\x1b[D\x1b[3~", "7")) << "the edited answer";
  session.type("\r");
  ASSERT_TRUE(session.waitForLine("let's multiply that by 3: 7 x 3 = 21"));
  // Four pauses of two seconds.
  ASSERT_TRUE(session.waitForLine("you wanna try another?", 15s));
  session.type("n\r");
  EXPECT_TRUE(waitForScreen(session, menuTexts())) << describe(differences(session, menuTexts()));
  session.type("q");
  const std::optional<ExitStatus> status = session.waitForExit(startDeadline);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 0);
}

TEST(WindowsConsole, CtrlCWhileAnAnswerIsTypedBreaksTheRun) {
  Session session(wineProgram(), {});
  ASSERT_TRUE(waitForMenu(session));
  ASSERT_TRUE(typeAnswerToTrickOne(session, "12", "12"));
  // Wine hands Ctrl+C to the program's control handler.
  session.type("\x03");
  ASSERT_TRUE(session.waitForLine("Pick a number from 1 to 9 = 12*Break*"));
  ASSERT_TRUE(session.waitForLine("Hit any key to return to system"));
  EXPECT_EQ(rowShowing(session, "Hit any key to return to system"), rowShowing(session, "*Break*") + 1);
  // The pause lets keys held from before go by first.
  EXPECT_FALSE(session.waitForExit(500ms).has_value()) << "the pause waits for a key";
  session.type("x");
  const std::optional<ExitStatus> status = session.waitForExit(startDeadline);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_TRUE(status->exited) << "signal " << status->signal;
  EXPECT_EQ(status->code, 130) << "as after any break";
  EXPECT_TRUE(session.cursor().visible) << "the cursor shown again";
  expectTerminalAsFound(session, "after the break");
}

// A menu tone through Wine's ALSA driver into the capture file.
TEST(WindowsConsole, AMenuChoiceSoundsItsToneThroughTheSoundDevice) {
  const std::string capturePath =
      (std::filesystem::temp_directory_path() / ("brainteasers_windows_tone_" + std::to_string(getpid()) + ".wav"))
          .string();
  std::filesystem::remove(capturePath);
  Options options;
  // Wine's ALSA driver alone: no sound server is tried first.
  options.environment = {"WINEDLLOVERRIDES=mscoree,mshtml=;winepulse.drv,wineoss.drv=d",
                         "ALSA_CONFIG_PATH=" BRAINTEASERS_TEST_DATA_DIR "/tone_capture.conf",
                         "BRAINTEASERS_TONE_CAPTURE=" + capturePath};
  Session session(wineProgram(), options);
  ASSERT_TRUE(waitForMenu(session));
  const fixtures::MenuTone& choice = fixtures::menuTones().front();
  session.type(choice.key);
  ASSERT_TRUE(session.waitForLine("Pick a number from 1 to 9 =", startDeadline));
  // Wine plays silence around the tones: the tone is where the samples are
  // loud, and it is over once silence follows it.
  constexpr int loud = 1000;
  std::optional<wave::Capture> sound;
  const bool complete = session.waitUntil(
      [&] {
        const std::optional<wave::Capture> capture = wave::readCapture(capturePath);
        if (!capture) return false;
        const std::vector<std::int16_t>& s = capture->samples;
        const auto isLoud = [](std::int16_t sample) { return sample > loud || sample < -loud; };
        const auto first = std::find_if(s.begin(), s.end(), isLoud);
        const auto last = std::find_if(s.rbegin(), s.rend(), isLoud).base();
        if (first == s.end() || s.end() - last < static_cast<std::ptrdiff_t>(capture->rate / 10)) return false;
        sound = wave::Capture{capture->rate, std::vector<std::int16_t>(first, last)};
        return true;
      },
      10s);
  std::filesystem::remove(capturePath);
  ASSERT_TRUE(complete && sound) << "no tone followed by silence in the capture";
  const std::vector<wave::Tone> tones = wave::findTones(*sound);
  ASSERT_EQ(tones.size(), 1u);
  const double pitch = choice.pitchHz;
  EXPECT_NEAR(tones[0].pitchHz, pitch, pitch * 0.0005);
  // Its start may be cut by the time the device took to open; it never
  // lasts longer than the program's tone.
  EXPECT_LE(sound->seconds(), fixtures::menuToneSeconds() + 1 / pitch);
  EXPECT_GE(sound->seconds(), fixtures::menuToneSeconds() - 0.1);
  session.type("\x03");
  ASSERT_TRUE(session.waitForLine("Hit any key to return to system"));
  EXPECT_FALSE(session.waitForExit(500ms).has_value()) << "the pause waits for a key";
  session.type("x");
  EXPECT_TRUE(session.waitForExit(startDeadline).has_value());
}

}  // namespace
}  // namespace e2e
