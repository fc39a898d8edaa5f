#pragma once
// The signals that concern the terminal, for the time the run holds it.
//
// Ended by a signal, from outside (SIGTERM, SIGHUP, SIGINT, SIGQUIT and the
// rest) or by a crash (SIGSEGV, SIGABRT, ...), the program first gives the
// terminal back: as much of the latest restore bytes as the terminal takes
// without waiting (a handler never blocks), then the settings it found;
// then it ends as the signal would, core dump included. SIGTSTP gives the
// terminal back the same way and stops; SIGCONT takes the run's settings
// again. SIGWINCH and SIGCONT are reported to the waiting program, which is
// woken through a pipe, so that it redraws. A signal the program was
// started ignoring stays ignored (nohup's SIGHUP); one it was started with
// blocked is unblocked at the start (takeHandledSignals), as the run depends
// on each of them.
//
// The handlers need state of their own, which is the program's one global
// (see terminal_signals.cpp); so only one TerminalSignals may live at a
// time.

#include <termios.h>

#include <string_view>

namespace platform::posix {

struct SignalEvents {
  bool resized = false;    // the terminal's size may have changed
  bool continued = false;  // the program was stopped: the terminal shows what others drew
};

// The pipe through which the handlers wake the waiting program, taken when
// the terminal is opened: a run that cannot have it would never see a
// resize. Throws std::system_error when there is no pipe to be had.
class WakePipe {
 public:
  WakePipe();
  ~WakePipe();
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;

  int readEnd() const { return ends_[0]; }
  int writeEnd() const { return ends_[1]; }

 private:
  int ends_[2];
};

class TerminalSignals {
 public:
  // Installs the handlers; `run` are the settings the run takes (already
  // in force or about to be). The pipe outlives this.
  TerminalSignals(int terminal, const termios& original, const termios& run, const WakePipe& wake);
  // Puts the previous handlers back.
  ~TerminalSignals();
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  // The bytes that give the screen back (at most 63), as the latest frame
  // left it.
  void setRestoreBytes(std::string_view bytes);
  // Gives the terminal back as an ending signal would, for good: SIGCONT no
  // longer takes the run's settings again. The caller writes the restore
  // bytes first, waiting for the terminal as long as it takes; a signal
  // that comes meanwhile still gives the terminal back.
  void giveBack();

  // Readable when an event came; takeEvents empties it.
  int wakeDescriptor() const;
  SignalEvents takeEvents();
};

// Unblocks every signal the program handles, whatever mask it was started
// with; for the program's thread at the start, before any other thread.
void takeHandledSignals();

// Raises `signal` on this thread, unblocking it first, so that it acts
// now even where it was blocked. Async-signal-safe.
void raiseUnblocked(int signal);

// For a thread other than the program's own: the signals that come from
// outside wait for the program's thread, so that a handler never runs
// twice at once (a second SIGTERM while the first gives the terminal back).
// The crash signals, which a thread raises for itself, still come.
void holdTerminalSignalsOnThisThread();

}  // namespace platform::posix
