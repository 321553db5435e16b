// Ctrl-C, Ctrl-\ and Ctrl-Z have no effect during a run: on a terminal its
// signal keys and echo are turned off, without one SIGINT and SIGQUIT are
// ignored; everything is put back at every exit, SIGTERM and SIGHUP included.
#pragma once

namespace platform {

void SuppressBreakKeys();
void RestoreBreakKeys();
bool BreakKeysSuppressed();

// Called from the SIGTERM/SIGHUP handler after the terminal modes are back;
// must be async-signal-safe.
void SetSignalCleanup(void (*cleanup)() noexcept);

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
