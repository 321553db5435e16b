// Runs the built klovet in a pseudo-terminal of its own: the pty is the
// child's controlling terminal and its standard output, standard input is
// /dev/null (so a failure report never waits for a key), standard error a
// pipe of its own. Everything the child sends to the terminal is collected,
// and apart from it what it writes on standard error.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  // The child's whole environment.
  std::vector<std::string> environment = {"TERM=xterm", "LANG=C.UTF-8"};
  // When set, the terminal is resized to this once the child has sent its
  // first bytes: the child is stopped, its output so far read, the size
  // changed (which sends it SIGWINCH) and the child continued.
  int resize_rows = 0;
  int resize_columns = 0;
  // When set, standard input is the pty too, and once the key prompt of a
  // failure report has been shown a key is typed every 100 ms until the
  // child ends (a key typed before it empties the type-ahead is lost).
  bool keyboard = false;
  char key = 'k';  // the key typed
  // When set, the child runs in a process group of its own, not in the
  // terminal's foreground one, as a job started with "&".
  bool background = false;
};

struct PtyResult {
  int status;  // exit status, 128 + signal, or -1 when it had to be killed
  std::string output;
  size_t resized_at = 0;    // how much of output came before the resize
  std::string errors = {};  // standard error
};

PtyResult RunInPty(const std::string& directory, const std::vector<std::string>& arguments,
                   const PtyOptions& options = {});

}  // namespace testing_support
