#include "console/tone.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {
namespace {

// The PC's timer input clock, which divides down to the tone's frequency.
constexpr int kTimerClockHz = 1193180;

}  // namespace

void StartTone(int terminal_fd, int hertz, int milliseconds) {
  if (terminal_fd < 0 || hertz <= 0) return;
  const unsigned long tone =
      (static_cast<unsigned long>(milliseconds) << 16) | (kTimerClockHz / hertz);
  if (ioctl(terminal_fd, KDMKTONE, tone) == 0) return;
  [[maybe_unused]] const ssize_t put = write(terminal_fd, "\a", 1);
}

}  // namespace platform
