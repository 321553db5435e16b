#include "support/klovet_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

namespace testing_support {

KlovetResult RunKlovet(const std::string& directory, const std::vector<std::string>& arguments,
                       int free_files) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {-1, ""};
  const pid_t child = fork();
  if (child == 0) {
    setsid();  // no controlling terminal
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[0]);
    if (chdir(directory.c_str()) != 0) _exit(127);
    close(null);
    close(pipe_fds[1]);
    if (free_files > 0) {
      constexpr int kLimit = 32;
      const rlimit limit{kLimit, kLimit};
      setrlimit(RLIMIT_NOFILE, &limit);
      int fd;
      while ((fd = open("/dev/null", O_RDONLY)) >= 0 && fd < kLimit - 1 - free_files) {
      }
    }
    std::vector<char*> argv{const_cast<char*>(KLOVET_BINARY)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(KLOVET_BINARY, argv.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  KlovetResult result{-1, ""};
  char buffer[4096];
  ssize_t got;
  while ((got = read(pipe_fds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, got);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string ReportText(const std::string& output) {
  static const std::regex report(
      "\r\n(.+) in module KLOVET   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
  std::smatch match;
  return std::regex_match(output, match, report) ? match[1].str() : std::string();
}

}  // namespace testing_support
