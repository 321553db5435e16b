// The web host has no tone generator: the terminal's bell stands for the
// tone.
#include <unistd.h>

#include "console/tone.h"

namespace platform {

void StartTone(int terminal_fd, int hertz, int) {
  if (terminal_fd < 0 || hertz <= 0) return;
  [[maybe_unused]] const ssize_t put = write(terminal_fd, "\a", 1);
}

}  // namespace platform
