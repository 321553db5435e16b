// A short tone that is started and never waited for.
#pragma once

namespace platform {

// On a Linux virtual console the console's own tone generator sounds the
// frequency for the duration; on any other terminal its bell rings. Without
// a terminal (fd < 0) nothing happens.
void StartTone(int terminal_fd, int hertz, int milliseconds);

}  // namespace platform
