#pragma once
// The frame of every run: start-up, the program, and the one way out.
//
// The run starts by taking the display and keyboard over and putting the
// tone channel into its first state; then the program runs until it ends
// normally (endProgram), meets a run-time error no one intercepts
// (raiseError) or is broken by the user (reportBreak). Each end unwinds to
// here, where the report is written and the shutdown routines run in their
// fixed order: tone off; the pause on the console after an error or a break;
// display and keyboard handed back, the key label row blanked.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include "console/clock.h"
#include "console/console.h"
#include "console/display_hand_over.h"
#include "console/keyboard.h"
#include "console/run_error.h"
#include "console/standard_streams.h"
#include "console/tone_channel.h"

namespace console {

// Exit codes: a run-time error or a break does not end the run as a success.
namespace exitCodes {
inline constexpr int normal = 0;
inline constexpr int runtimeError = 1;
inline constexpr int userBreak = 130;
}  // namespace exitCodes

struct RuntimeParts {
  Console& console;
  Keyboard& keyboard;
  ToneChannel& tones;
  Clock& clock;
  ByteSink& standardOutput;
  DisplayHandOver& display;
  Redirection redirection;
  std::string_view moduleName;  // eight characters, blank-padded
};

class Runtime {
 public:
  explicit Runtime(RuntimeParts parts) : parts_(parts) {}

  // Runs the program inside the frame; returns the exit code.
  int run(const std::function<void()>& program);

 private:
  // Writes the report of a run-time error; gives the exit code.
  int endWithReport(const RunError& error);
  void writeBreak();
  void showPause();
  void shutDown();
  // Direct console output: to the screen when standard output is the
  // terminal, else the bytes to standard output.
  void writeOutput(std::string_view text);
  void writeLineEnd();

  RuntimeParts parts_;
  std::uint16_t errorState_ = 0;
};

// How long the pause idles before it discards keys still held down.
inline constexpr std::chrono::milliseconds pauseSettleTime{150};

}  // namespace console
