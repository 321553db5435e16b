#include "support/fault_pty.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "support/fault_run.h"

namespace testing_support {

PtyChild::PtyChild(const std::string& directory, const std::vector<std::string>& arguments) {
  winsize size = {};
  size.ws_row = 25;
  size.ws_col = 80;
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    ResetSignalsForChild();
    if (chdir(directory.c_str()) == 0) ExecKlovet(arguments);
    _exit(127);
  }
}

PtyChild::~PtyChild() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void PtyChild::Pump(int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  char buffer[8192];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    pollfd ready = {master_, POLLIN, 0};
    if (poll(&ready, 1, left > 0 ? static_cast<int>(left) : 0) <= 0) return;
    if (read(master_, buffer, sizeof buffer) <= 0) return;
  }
}

void PtyChild::Type(std::string_view bytes) {
  if (write(master_, bytes.data(), bytes.size()) < 0) return;
}

bool PtyChild::Running() {
  return !reaped_ && Reap() < 0;
}

bool PtyChild::Stop() {
  if (reaped_) return false;
  kill(pid_, SIGSTOP);
  int raw = 0;
  if (waitpid(pid_, &raw, WUNTRACED) != pid_) return false;
  if (WIFSTOPPED(raw)) return true;
  reaped_ = true;
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return false;
}

void PtyChild::HangUp() {
  close(master_);
  master_ = -1;
}

int PtyChild::Reap() {
  int raw = 0;
  if (waitpid(pid_, &raw, WNOHANG) != pid_) return -1;
  reaped_ = true;
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return status_;
}

int PtyChild::Wait(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  while (!reaped_ && std::chrono::steady_clock::now() < deadline) {
    if (Reap() >= 0) break;
    if (master_ >= 0) Pump(2);
    usleep(1000);
  }
  return reaped_ ? status_ : -1;
}

termios PtyChild::Modes() const {
  termios modes = {};
  tcgetattr(master_, &modes);
  return modes;
}

}  // namespace testing_support
