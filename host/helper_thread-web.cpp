// The web host does all its work on the caller's thread: one processor, no
// helpers.
#include "host/helper_thread.h"

namespace platform {

int UsableProcessors() {
  return 1;
}

bool StartHelperThread(std::thread&, std::function<void()>) {
  return false;
}

}  // namespace platform
