// On Windows every job is done on the caller's thread: no helper is started.
#include "host/helper_thread.h"

namespace platform {

int UsableProcessors() {
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? static_cast<int>(count) : 1;
}

bool StartHelperThread(std::thread&, std::function<void()>) {
  return false;
}

}  // namespace platform
