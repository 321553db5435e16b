// Ctrl-C, Ctrl-\ and Ctrl-Z have no effect during a run: on a terminal echo
// and the quit and suspend keys are turned off, SIGQUIT is ignored, and a
// SIGINT (Ctrl-C, or one sent) is only noted, so that a batch of files can
// stop between two runs; everything is put back at every exit, the ending
// signals included (every signal whose default action ends the process,
// SIGKILL aside: SIGTERM, SIGHUP, the limits, timer, user, power and I/O
// signals, the faults and every real-time signal).
#pragma once

namespace platform {

// Turns the break keys off and installs the handlers of the ending signals;
// a second call does nothing. A SIGINT or ending signal ignored at the
// start stays ignored.
void SuppressBreakKeys();
// Puts the terminal modes and the signal actions back as they were.
void RestoreBreakKeys();
// Returns whether the break keys are off now.
bool BreakKeysSuppressed();
// Returns whether a SIGINT came while the break keys were off.
bool BreakRequested();
// Ends the process the way an unhandled SIGINT does (the shell sees status
// 130 and stops its own loop); for after RestoreBreakKeys. Does not return.
[[noreturn]] void EndByBreak();

// Adds a cleanup for the ending signals' handler to call after the terminal
// modes are back (once, however often it is added; up to four); it must be
// async-signal-safe.
void AddSignalCleanup(void (*cleanup)() noexcept);

// Holds the ending signals back (all but the faults) while alive, so a step that must not be cut
// in two (the swap of the files) runs whole.
class SignalHold {
 public:
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;
};

}  // namespace platform
