// Runs the built klovet in a pseudo-terminal of its own: the pty is the
// child's controlling terminal and its standard output, standard input is
// /dev/null (so a failure report never waits for a key). Everything the child
// sends to the terminal is collected.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  // The child's whole environment.
  std::vector<std::string> environment = {"TERM=xterm", "LANG=C.UTF-8"};
};

struct PtyResult {
  int status;  // exit status, 128 + signal, or -1 when it had to be killed
  std::string output;
};

PtyResult RunInPty(const std::string& directory, const std::vector<std::string>& arguments,
                   const PtyOptions& options = {});

}  // namespace testing_support
