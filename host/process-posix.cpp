// The process's start on a POSIX host: the shell has expanded the
// arguments, and SIGPIPE and SIGXFSZ are ignored.
#include "host/process.h"

#include <signal.h>
#include <unistd.h>

#include <ctime>

namespace platform {

std::vector<std::string> CommandArguments(int argc, char** argv) {
  return {argv + 1, argv + argc};
}

void PrepareProcess() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

std::tm LocalTime(time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

bool StandardInputIsTerminal() {
  return isatty(STDIN_FILENO) != 0;
}

bool InTerminalForeground(int fd) {
  return isatty(fd) && tcgetpgrp(fd) == getpgrp();
}

}  // namespace platform
