#include "support/fault_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

int StatusOf(int raw) {
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

Clock::time_point Deadline(double seconds) {
  return Clock::now() + std::chrono::microseconds(static_cast<long>(seconds * 1e6));
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Reads the child's standard output (when fds[0] >= 0) and standard error
// until it closes both or the deadline passes.
void Collect(const int (&fds)[2], Clock::time_point deadline, std::string (&texts)[2]) {
  char buffer[4096];
  pollfd ready[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
  while (ready[0].fd >= 0 || ready[1].fd >= 0) {
    if (poll(ready, 2, MillisecondsLeft(deadline)) <= 0) return;
    for (int i = 0; i < 2; ++i) {
      if (ready[i].fd < 0 || ready[i].revents == 0) continue;
      const ssize_t got = read(ready[i].fd, buffer, sizeof buffer);
      if (got <= 0)
        ready[i].fd = -1;
      else
        texts[i].append(buffer, static_cast<size_t>(got));
    }
  }
}

// Leaves only `free_files` descriptors free below a small limit: every other
// one is taken by /dev/null (the lowest free descriptor is always the next).
void TakeAllFilesBut(int free_files) {
  constexpr int kLimit = 32;
  const rlimit limit{kLimit, kLimit};
  setrlimit(RLIMIT_NOFILE, &limit);
  int fd;
  while ((fd = open("/dev/null", O_RDONLY)) >= 0 && fd < kLimit - 1 - free_files) {
  }
}

[[noreturn]] void BecomeKlovet(const BoundedRun& run, int input, int output, int errors) {
  setsid();
  ResetSignalsForChild();
  const int null = open("/dev/null", O_RDWR);
  dup2(input < 0 ? null : input, STDIN_FILENO);
  if (input > STDERR_FILENO) close(input);
  dup2(output < 0 ? null : output, STDOUT_FILENO);
  dup2(errors, STDERR_FILENO);
  if (null > STDERR_FILENO) close(null);
  if (output > STDERR_FILENO) close(output);
  if (errors > STDERR_FILENO) close(errors);
  if (run.free_files > 0) TakeAllFilesBut(run.free_files);
  if (chdir(run.directory.c_str()) == 0) ExecKlovet(run.arguments, run.wrapper);
  _exit(127);
}

}  // namespace

void ResetSignalsForChild() {
  for (int number : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGTSTP}) signal(number, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

void ExecKlovet(const std::vector<std::string>& arguments,
                const std::vector<std::string>& wrapper) {
  std::vector<char*> argv;
  for (const std::string& part : wrapper) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(const_cast<char*>(KLOVET_BINARY));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  if (wrapper.empty())
    execv(KLOVET_BINARY, argv.data());
  else
    execvp(argv[0], argv.data());
}

int WaitFor(pid_t child, double seconds, long* max_rss_kib) {
  const Clock::time_point deadline = Deadline(seconds);
  for (;;) {
    int raw = 0;
    rusage usage = {};
    const pid_t done = wait4(child, &raw, WNOHANG, &usage);
    if (done == child) {
      if (max_rss_kib != nullptr) *max_rss_kib = usage.ru_maxrss;
      return StatusOf(raw);
    }
    if (done < 0 || Clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

BoundedResult RunBounded(const BoundedRun& run) {
  BoundedResult result{-1, false, "", 0, ""};
  int pipe_fds[2], error_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return result;
  if (pipe2(error_fds, O_CLOEXEC) != 0) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return result;
  }
  if (run.reader_closed) close(pipe_fds[0]);
  int input_fds[2] = {-1, -1};
  if (run.input_piped && pipe2(input_fds, O_CLOEXEC) != 0) input_fds[0] = input_fds[1] = -1;
  const pid_t child = fork();
  if (child == 0) {
    if (!run.reader_closed) close(pipe_fds[0]);
    close(error_fds[0]);
    BecomeKlovet(run, input_fds[0], pipe_fds[1], error_fds[1]);
  }
  close(pipe_fds[1]);
  close(error_fds[1]);
  std::thread writer;
  if (input_fds[0] >= 0) {
    close(input_fds[0]);
    writer = std::thread([&run, fd = input_fds[1]] {
      // A reader that stops early gives this thread EPIPE, not the process
      // a SIGPIPE.
      sigset_t pipe_signal;
      sigemptyset(&pipe_signal);
      sigaddset(&pipe_signal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
      for (size_t done = 0; done < run.input.size();) {
        const ssize_t put = write(fd, run.input.data() + done, run.input.size() - done);
        if (put <= 0) break;
        done += static_cast<size_t>(put);
      }
      close(fd);
    });
  }
  const Clock::time_point deadline = Deadline(run.seconds);
  const int read_fds[2] = {run.reader_closed ? -1 : pipe_fds[0], error_fds[0]};
  std::string texts[2];
  Collect(read_fds, deadline, texts);
  result.output = std::move(texts[0]);
  result.errors = std::move(texts[1]);
  close(error_fds[0]);
  result.status = WaitFor(child, MillisecondsLeft(deadline) / 1000.0, &result.max_rss_kib);
  if (result.status < 0) {
    result.timed_out = true;
    kill(child, SIGKILL);
    result.status = WaitFor(child, 10);
  }
  if (!run.reader_closed) close(pipe_fds[0]);
  if (writer.joinable()) writer.join();
  return result;
}

}  // namespace testing_support
