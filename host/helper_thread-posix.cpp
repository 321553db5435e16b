/*
 * Counts usable processors from the affinity mask and starts helper threads that take no signals.
 */
#include "host/helper_thread.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <new>
#include <system_error>

namespace platform {

int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

bool StartHelperThread(std::thread& thread, std::function<void()> body) {
  sigset_t all, saved;
  sigfillset(&all);
  // A new thread inherits its creator's mask, so the signals are blocked before the start; the
  // caller's mask returns on failure too.
  pthread_sigmask(SIG_SETMASK, &all, &saved);
  bool started = true;
  try {
    thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
    started = false;
  } catch (const std::bad_alloc&) {
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return started;
}

}  // namespace platform
