// What the process takes from its host at the start: its arguments as the
// user typed them, the signals that must not end it, and the local time.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace platform {

// Returns the arguments after the program's name, each as the user typed it
// (on Windows: from the wide command line, in UTF-8, with wildcards in a
// name's last component expanded in byte order; a name without a match
// stays as typed).
std::vector<std::string> CommandArguments(int argc, char** argv);

// Makes a closed standard output and a file-size limit failures of a write
// rather than the end of the process.
void PrepareProcess();

// Returns whether fd is a terminal whose foreground process group is this
// process's own: only then may the process wait for a key on it or change
// its modes without being stopped (SIGTTIN, SIGTTOU).
bool InTerminalForeground(int fd);

// Returns whether standard input is a terminal (a console).
bool StandardInputIsTerminal();

// Returns the local calendar time of a host time.
std::tm LocalTime(time_t when);

// Returns the local calendar time of now.
inline std::tm LocalTimeNow() {
  return LocalTime(time(nullptr));
}

}  // namespace platform
