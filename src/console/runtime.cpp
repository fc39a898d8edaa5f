#include "console/runtime.h"

#include <new>

#include "console/messages.h"
#include "console/run_error.h"

namespace console {

int Runtime::run(const std::function<void()>& program) {
  // Start-up, first phase: the display and keyboard. Second phase: the tone
  // channel reset to idle.
  parts_.display.takeDisplay();
  parts_.tones.stopTone();

  int exitCode = exitCodes::normal;
  try {
    program();
  } catch (const ProgramEnd&) {
    errorState_ = 0;
  } catch (const RunError& error) {
    exitCode = endWithReport(error);
  } catch (const BreakEnd&) {
    parts_.keyboard.discardTypeAhead();
    errorState_ = messages::breakText;
    exitCode = exitCodes::userBreak;
    writeBreak();
  } catch (const std::bad_alloc&) {
    // Memory running out is the run-time error "Out of memory"; it has no
    // call site in the program.
    exitCode = endWithReport(RunError(errors::outOfMemory, CallSite{}));
  } catch (...) {
    // A fault of the program itself: give the terminal back before it ends.
    parts_.tones.stopTone();
    parts_.display.handDisplayBack(parts_.console.screen());
    throw;
  }
  shutDown();
  return exitCode;
}

void Runtime::writeLineEnd() {
  if (parts_.redirection.outputRedirected) {
    parts_.standardOutput.write('\r');
    parts_.standardOutput.write('\n');
  } else {
    // A CR, LF pair moves the console cursor as a line end does.
    parts_.console.endLine();
  }
}

void Runtime::writeOutput(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (parts_.redirection.outputRedirected) {
      parts_.standardOutput.write(byte);
    } else {
      parts_.console.writeGlyph(byte);
    }
  }
}

int Runtime::endWithReport(const RunError& error) {
  errorState_ = error.id();
  writeLineEnd();
  writeOutput(errorMessage(error.id()));
  if (error.id() < messages::startupFailures) {
    writeOutput(*messageText(messages::in));
    writeOutput(*messageText(messages::module));
    writeOutput(parts_.moduleName);
    writeOutput(*messageText(messages::atAddress));
    writeOutput(error.where().text());
  }
  writeLineEnd();
  return exitCodes::runtimeError;
}

void Runtime::writeBreak() { writeOutput(*messageText(messages::breakText)); }

void Runtime::showPause() {
  // Shown only when standard output is the console, so it lands on the screen.
  writeLineEnd();
  writeOutput(*messageText(messages::hitAnyKey));
  // Keys still held down from before are not taken as the answer.
  parts_.console.sleepFor(parts_.clock, pauseSettleTime);
  parts_.keyboard.waitAnyKeyPress();
  writeLineEnd();
}

void Runtime::shutDown() {
  // 1. Tone: a tone that still sounds is cut off.
  parts_.tones.stopTone();
  // 2. Console: the pause after an error or a break, on the console only;
  //    then the display and keyboard handed back.
  const Redirection redirection = parts_.redirection;
  if (errorState_ != 0 && !redirection.inputRedirected && !redirection.outputRedirected)
    showPause();
  // The display goes back with the key labels hidden: row 25 blank.
  parts_.console.hideKeyLabels();
  parts_.console.present();
  parts_.display.handDisplayBack(parts_.console.screen());
}

}  // namespace console
