// Ctrl-C, Ctrl-\ and Ctrl-Z have no effect during a run: on a terminal its
// signal keys and echo are turned off, without one SIGINT and SIGQUIT are
// ignored; everything is put back at every exit, SIGTERM and SIGHUP included.
#pragma once

namespace platform {

// Turns the break keys off and installs the handlers of the ending signals;
// a second call does nothing.
void SuppressBreakKeys();
// Puts the terminal modes and the signal actions back as they were.
void RestoreBreakKeys();
// Returns whether the break keys are off now.
bool BreakKeysSuppressed();

// Adds a cleanup for the SIGTERM/SIGHUP handler to call after the terminal
// modes are back (once, however often it is added; up to four); it must be
// async-signal-safe.
void AddSignalCleanup(void (*cleanup)() noexcept);

// Holds SIGTERM and SIGHUP back while alive, so a step that must not be cut
// in two (the swap of the files) runs whole.
class SignalHold {
 public:
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;
};

}  // namespace platform
