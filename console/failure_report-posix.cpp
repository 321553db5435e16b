#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "console/key_wait.h"
#include "console/terminal.h"
#include "host/process.h"

namespace platform {
// A job in the background ends by itself: it would be stopped waiting.
bool KeyCanBeAwaited() {
  return InTerminalForeground(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

// Empties the type-ahead and reads one key without echo; Ctrl-C is a key
// like any other.
void WaitForKey() {
  termios saved;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  tcflush(STDIN_FILENO, TCIFLUSH);
  char key;
  while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace platform
