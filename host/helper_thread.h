// Threads that help the caller's: how many processors there are for them,
// and a start that leaves every signal with the caller's thread.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace platform {

// Returns how many processors this process may run on, at least 1.
int UsableProcessors();

// Starts thread on body with every signal blocked in it, so that a signal
// always reaches the caller's thread. Returns false, and leaves thread as it
// was, when no thread can be started or the host does all work on the
// caller's thread.
bool StartHelperThread(std::thread& thread, std::function<void()> body);

// Polls done() until it holds (true) or limit has passed (false), with a
// pause between polls.
template <typename Done>
bool PollFor(std::chrono::microseconds limit, Done done) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    for (int i = 0; i < 32; ++i) {
      if (done()) return true;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    if (std::chrono::steady_clock::now() >= until) return done();
  }
}

}  // namespace platform
