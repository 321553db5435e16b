// A short tone that is started and never waited for.
#pragma once

namespace platform {

// Starts a tone of hertz for milliseconds and returns at once. On a Linux
// virtual console the console's own tone generator sounds it; on any other
// terminal its bell rings. Without a terminal (terminal_fd < 0) nothing
// happens.
void StartTone(int terminal_fd, int hertz, int milliseconds);

}  // namespace platform
