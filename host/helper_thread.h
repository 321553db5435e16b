// Threads that help the caller's: how many processors there are for them,
// and a start that leaves every signal with the caller's thread.
#pragma once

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

}  // namespace platform
