// klovet on a pseudo-terminal of its own, for the signal tests: the test is
// the terminal, reads what the run writes and types keys at it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class PtyChild {
 public:
  // Starts klovet in directory on a new 80x25 terminal, as the session leader
  // with the terminal as its controlling one; signals as ResetSignalsForChild.
  PtyChild(const std::string& directory, const std::vector<std::string>& arguments);
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Reads what the run wrote, for up to milliseconds (the run must never block
  // on a full terminal).
  void Pump(int milliseconds);
  // Types bytes at the terminal.
  void Type(std::string_view bytes);
  // True while the child has not ended.
  bool Running();
  // Stops the child (SIGSTOP) and waits until every thread of it has stopped:
  // true, or false when it ended first.
  bool Stop();
  // Closes the terminal's master side: the child's terminal hangs up.
  void HangUp();
  // Pumps until the child ends: its exit status, or 128 + signal, or -1.
  int Wait(double seconds);
  // The terminal's modes now, as the next program would find them.
  termios Modes() const;

 private:
  int Reap();

  pid_t pid_ = -1;
  int status_ = -1;
  int master_ = -1;
  bool reaped_ = false;
};

}  // namespace testing_support
