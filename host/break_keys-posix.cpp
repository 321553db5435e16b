#include "host/break_keys.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "host/process.h"

namespace platform {
namespace {

int tty_fd = -1;
bool tty_saved = false;
bool suppressed = false;
volatile sig_atomic_t break_requested = 0;
termios saved_modes;
struct sigaction saved_int, saved_quit;
// The signals whose default action ends the process, SIGKILL and the break
// keys' SIGINT and SIGQUIT aside: a run catches each to clean up first. A
// fault is raised by the process's own instruction; it cannot be held back.
struct EndingSignal {
  int number;
  bool fault;
};
constexpr EndingSignal kFixedEndingSignals[] = {
    {SIGHUP, false},    {SIGTERM, false}, {SIGUSR1, false},   {SIGUSR2, false}, {SIGALRM, false},
    {SIGVTALRM, false}, {SIGPROF, false}, {SIGXCPU, false},   {SIGXFSZ, false}, {SIGPIPE, false},
    {SIGPWR, false},    {SIGIO, false},   {SIGSTKFLT, false}, {SIGABRT, false}, {SIGSYS, true},
    {SIGSEGV, true},    {SIGBUS, true},   {SIGFPE, true},     {SIGILL, true},   {SIGTRAP, true}};
struct sigaction saved_ending[NSIG];

// Calls visit(number, fault) for every ending signal: the fixed ones, then
// every real-time signal.
template <typename Visit>
void ForEachEndingSignal(Visit visit) {
  for (const EndingSignal& ending : kFixedEndingSignals) visit(ending.number, ending.fault);
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) visit(number, false);
}

// The cleanups the ending signals' handler calls, in the order added.
constexpr int kCleanups = 4;
void (*signal_cleanups[kCleanups])() noexcept = {};

void PutTerminalBack() {
  if (tty_saved) tcsetattr(tty_fd, TCSANOW, &saved_modes);
}

void OnEndingSignal(int signal_number) {
  PutTerminalBack();
  for (auto* cleanup : signal_cleanups)
    if (cleanup != nullptr) cleanup();
  // End the way the signal would have: default action, raised again.
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigaction(signal_number, &fallback, nullptr);
  raise(signal_number);
}

void OnBreak(int) {
  break_requested = 1;
}

// The ending signals that can be held back.
sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  ForEachEndingSignal([&set](int number, bool fault) {
    if (!fault) sigaddset(&set, number);
  });
  return set;
}

void Install(int signal_number, void (*handler)(int), struct sigaction* saved) {
  struct sigaction action = {};
  action.sa_handler = handler;
  // A noted Ctrl-C must not cut a read or write of the run short.
  action.sa_flags = handler == OnBreak ? SA_RESTART : 0;
  // One clean-up at a time: another ending signal waits for the first.
  action.sa_mask = EndingSignals();
  sigaction(signal_number, &action, saved);
}

// Whether the process was started with the signal ignored (a background job
// of a shell without job control): then it stays so.
bool IgnoredAtStart(int signal_number) {
  struct sigaction current = {};
  return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void SuppressBreakKeys() {
  if (suppressed) return;
  suppressed = true;
  tty_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  // Only the terminal's foreground job may change its modes: a job started
  // in the background would be stopped for trying (SIGTTOU).
  if (tty_fd >= 0 && InTerminalForeground(tty_fd) && tcgetattr(tty_fd, &saved_modes) == 0) {
    tty_saved = true;
    // Ctrl-C still sends SIGINT, without flushing what is queued on the
    // terminal; Ctrl-\ and Ctrl-Z are plain keys.
    termios quiet = saved_modes;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
    quiet.c_lflag |= NOFLSH;
    quiet.c_cc[VQUIT] = _POSIX_VDISABLE;
    quiet.c_cc[VSUSP] = _POSIX_VDISABLE;
    tcsetattr(tty_fd, TCSANOW, &quiet);
  }
  break_requested = 0;
  Install(SIGINT, IgnoredAtStart(SIGINT) ? SIG_IGN : OnBreak, &saved_int);
  Install(SIGQUIT, SIG_IGN, &saved_quit);
  // One ignored from the start (nohup) stays ignored.
  ForEachEndingSignal([](int number, bool) {
    Install(number, IgnoredAtStart(number) ? SIG_IGN : OnEndingSignal, &saved_ending[number]);
  });
}

void RestoreBreakKeys() {
  if (!suppressed) return;
  suppressed = false;
  PutTerminalBack();
  tty_saved = false;
  if (tty_fd >= 0) close(tty_fd);
  tty_fd = -1;
  sigaction(SIGINT, &saved_int, nullptr);
  sigaction(SIGQUIT, &saved_quit, nullptr);
  ForEachEndingSignal([](int number, bool) { sigaction(number, &saved_ending[number], nullptr); });
}

bool BreakKeysSuppressed() {
  return suppressed;
}

bool BreakRequested() {
  return break_requested != 0;
}

void EndByBreak() {
  fflush(nullptr);
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigaction(SIGINT, &fallback, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGINT);
  _exit(128 + SIGINT);
}

void AddSignalCleanup(void (*cleanup)() noexcept) {
  for (auto*& slot : signal_cleanups) {
    if (slot == cleanup) return;
    if (slot == nullptr) {
      slot = cleanup;
      return;
    }
  }
}

SignalHold::SignalHold() {
  const sigset_t set = EndingSignals();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

SignalHold::~SignalHold() {
  const sigset_t set = EndingSignals();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace platform
