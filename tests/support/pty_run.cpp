#include "support/pty_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace testing_support {
namespace {

constexpr auto kTimeLimit = std::chrono::seconds(30);

std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

[[noreturn]] void StartChild(const std::string& directory,
                             const std::vector<std::string>& arguments, const PtyOptions& options,
                             int errors) {
  const int null = open("/dev/null", O_RDONLY);
  if (null < 0 || (!options.keyboard && dup2(null, STDIN_FILENO) < 0) ||
      dup2(errors, STDERR_FILENO) < 0 || chdir(directory.c_str()) != 0)
    _exit(127);
  close(null);
  if (options.background) {
    // This process keeps the foreground; klovet's group is another one. A
    // stop (by the terminal, for a background job) ends it with 128 + signal.
    const pid_t job = fork();
    if (job < 0) _exit(127);
    if (job > 0) {
      int status = 0;
      while (waitpid(job, &status, WUNTRACED) < 0 && errno == EINTR) {
      }
      if (WIFSTOPPED(status)) {
        kill(job, SIGKILL);
        _exit(128 + WSTOPSIG(status));
      }
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    setpgid(0, 0);
  }
  std::vector<std::string> argv{KLOVET_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  execve(KLOVET_BINARY, Pointers(argv).data(), Pointers(options.environment).data());
  _exit(127);
}

winsize Size(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  return size;
}

enum class Read { kData, kNothing, kClosed };

// One read of what the child sent, waiting up to wait_ms for it.
Read ReadOnce(int master, std::string& output, int wait_ms) {
  char buffer[65536];
  pollfd ready{master, POLLIN, 0};
  if (poll(&ready, 1, wait_ms) <= 0) return Read::kNothing;
  const ssize_t got = read(master, buffer, sizeof buffer);
  if (got > 0) output.append(buffer, static_cast<size_t>(got));
  if (got > 0 || (got < 0 && errno == EINTR)) return Read::kData;
  return Read::kClosed;  // EIO: every descriptor of the child's side is closed
}

void Resize(int master, pid_t child, const PtyOptions& options, PtyResult& result) {
  kill(child, SIGSTOP);
  while (ReadOnce(master, result.output, 50) == Read::kData) {
  }
  result.resized_at = result.output.size();
  const winsize size = Size(options.resize_rows, options.resize_columns);
  ioctl(master, TIOCSWINSZ, &size);
  kill(child, SIGCONT);
}

// Reads until the child's side of the terminal is closed or time is up.
bool Drain(int master, pid_t child, const PtyOptions& options, PtyResult& result) {
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  bool resize = options.resize_rows > 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const Read read = ReadOnce(master, result.output, 100);
    if (read == Read::kClosed) return true;
    if (read == Read::kNothing && options.keyboard &&
        result.output.find("Hit any key to return to system") != std::string::npos) {
      [[maybe_unused]] const ssize_t put = write(master, &options.key, 1);
    }
    if (resize && !result.output.empty()) {
      Resize(master, child, options, result);
      resize = false;
    }
  }
  return false;
}

}  // namespace

PtyResult RunInPty(const std::string& directory, const std::vector<std::string>& arguments,
                   const PtyOptions& options) {
  winsize size = Size(options.rows, options.columns);
  int errors[2];
  if (pipe2(errors, O_CLOEXEC) != 0) return {-1, ""};
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    close(errors[0]);
    close(errors[1]);
    return {-1, ""};
  }
  if (child == 0) StartChild(directory, arguments, options, errors[1]);
  close(errors[1]);
  PtyResult result{-1, ""};
  const bool ended = Drain(master, child, options, result);
  if (!ended) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  // The child is gone, so the pipe ends; what it wrote is small.
  char buffer[4096];
  for (ssize_t got; (got = read(errors[0], buffer, sizeof buffer)) > 0;)
    result.errors.append(buffer, static_cast<size_t>(got));
  close(errors[0]);
  if (ended) result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace testing_support
