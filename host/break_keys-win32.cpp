// The break keys on Windows: a console control handler takes Ctrl-C and
// Ctrl-Break while they are off and only notes them; closing the console,
// logging off and shutting down run the cleanups (after a swap in progress)
// before the system ends the process.
#include "host/break_keys.h"

#include <windows.h>

#include <mutex>

namespace platform {
namespace {

bool suppressed = false;
volatile LONG break_requested = 0;
constexpr int kCleanups = 4;
void (*cleanups[kCleanups])() noexcept = {};
// Held by a swap in progress; the ending events wait for it.
std::recursive_mutex hold;

BOOL WINAPI OnControl(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    InterlockedExchange(&break_requested, 1);
    return TRUE;
  }
  std::lock_guard<std::recursive_mutex> held(hold);
  for (auto* cleanup : cleanups)
    if (cleanup != nullptr) cleanup();
  return FALSE;
}

}  // namespace

void SuppressBreakKeys() {
  if (suppressed) return;
  SetConsoleCtrlHandler(OnControl, TRUE);
  suppressed = true;
}

void RestoreBreakKeys() {
  if (!suppressed) return;
  SetConsoleCtrlHandler(OnControl, FALSE);
  suppressed = false;
}

bool BreakKeysSuppressed() {
  return suppressed;
}

bool BreakRequested() {
  return InterlockedCompareExchange(&break_requested, 0, 0) != 0;
}

// The status a process ended by Ctrl-C has on Windows.
void EndByBreak() {
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

void AddSignalCleanup(void (*cleanup)() noexcept) {
  for (auto*& slot : cleanups) {
    if (slot == cleanup) return;
    if (slot == nullptr) {
      slot = cleanup;
      return;
    }
  }
}

SignalHold::SignalHold() {
  hold.lock();
}

SignalHold::~SignalHold() {
  hold.unlock();
}

}  // namespace platform
