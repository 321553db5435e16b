// A read of the input that ends early is never taken for the end of its
// text: a read that gets nothing before the bytes the input had at its
// open, or an input cut or written over by another process while it is
// read, ends the run with "Device I/O error" and changes nothing on disk,
// in place as without a backup; -c and --check name it on standard error.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/fault_run.h"
#include "support/fs_files.h"
#include "support/klovet_run.h"
#include "support/temp_dir.h"

namespace testing_support {
namespace {

const std::string kBlock = "10 PRINT \"HELLO\" ' greet\r\n  ' note\r\n20 GOTO 10\r\n";
// Large enough that a run is caught in the middle of its read.
constexpr int64_t kLargeSize = 64 << 20;

bool HaveStrace() {
  return Shell("strace -qq -o /dev/null true 2>/dev/null") == 0;
}

// The read position of the descriptor that child has open on path, or -1.
int64_t ReadPosition(pid_t child, const std::string& path) {
  const std::string fds = "/proc/" + std::to_string(child) + "/fd";
  DIR* listing = opendir(fds.c_str());
  if (listing == nullptr) return -1;
  int64_t position = -1;
  while (const dirent* entry = readdir(listing)) {
    char target[4096] = {};
    const std::string link = fds + "/" + entry->d_name;
    if (readlink(link.c_str(), target, sizeof target - 1) <= 0 || path != target) continue;
    const std::string info =
        ReadFile("/proc/" + std::to_string(child) + "/fdinfo/" + entry->d_name);
    if (info.rfind("pos:", 0) == 0) position = std::stoll(info.substr(4));
  }
  closedir(listing);
  return position;
}

// A run without a terminal, its output in files, that can be stopped while
// it reads its input.
class ReadStoppableRun {
 public:
  ReadStoppableRun(const TempDir& dir, const TempDir& out, const std::vector<std::string>& args)
      : input_(dir / "big.bas"), output_(out / "stdout"), errors_(out / "stderr") {
    pid_ = fork();
    if (pid_ == 0) {
      const int null = open("/dev/null", O_RDONLY);
      const int stdout_fd = open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int stderr_fd = open(errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(null, STDIN_FILENO);
      dup2(stdout_fd, STDOUT_FILENO);
      dup2(stderr_fd, STDERR_FILENO);
      ResetSignalsForChild();
      // Below the test's priority, so that a busy machine slows the run and
      // not the test watching its read.
      setpriority(PRIO_PROCESS, 0, 19);
      if (chdir(dir.path().c_str()) == 0) ExecKlovet(args);
      _exit(127);
    }
  }
  ~ReadStoppableRun() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Stops the run once it has read a part of its input and not all of it;
  // false when it read it all first.
  bool StopInTheRead() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      if (ReadPosition(pid_, input_) > 0) {
        kill(pid_, SIGSTOP);
        int raw;
        if (waitpid(pid_, &raw, WUNTRACED) != pid_ || !WIFSTOPPED(raw)) return false;
        const int64_t position = ReadPosition(pid_, input_);
        return position > 0 && position < kLargeSize;
      }
      int raw;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
  }
  // Lets the run go on to its end: its exit status.
  int Finish() {
    kill(pid_, SIGCONT);
    status_ = WaitFor(pid_, 60);
    return status_;
  }

 private:
  std::string input_, output_, errors_;
  pid_t pid_ = -1;
  int status_ = -1;
};

struct Mode {
  const char* what;
  std::vector<std::string> options;
  bool in_place;  // a failure report on standard output
};

struct Cut {
  const char* what;
  // Runs klovet with args in dir, its output in out, and cuts its read
  // short on the way: its exit status, -1 when the cut could not be made.
  std::function<int(const TempDir& dir, const TempDir& out, const std::vector<std::string>& args)>
      run;
  bool input_kept;  // the cut leaves the input's bytes as they were
};

// Runs with another process acting on the input while the run is stopped
// in the middle of its read.
int ActWhileStopped(const TempDir& dir, const TempDir& out, const std::vector<std::string>& args,
                    const std::function<void(const std::string&)>& act) {
  ReadStoppableRun run(dir, out, args);
  if (!run.StopInTheRead()) return -1;
  act(dir / "big.bas");
  return run.Finish();
}

TEST(ShortRead, ARunEndsWithDeviceIoErrorAndChangesNothing) {
  if (!HaveStrace()) GTEST_SKIP() << "needs strace";
  const Mode modes[] = {
      {"in place", {"-q"}, true},
      {"--no-backup", {"-q", "--no-backup"}, true},
      {"-c", {"-q", "-c"}, false},
      {"--check", {"-q", "--check"}, false},
  };
  const Cut cuts[] = {
      {"a read gets nothing before the end",
       [](const TempDir& dir, const TempDir& out, const std::vector<std::string>& args) {
         // The second read ahead of the helper thread is answered with 0 bytes.
         std::string command = "cd '" + dir.path() +
                               "' && strace -f -qq -o /dev/null -e inject=readv:retval=0:when=2 " +
                               KLOVET_BINARY;
         for (const std::string& arg : args) command += " '" + arg + "'";
         return Shell(command + " </dev/null >'" + out / "stdout" + "' 2>'" + out / "stderr" + "'");
       },
       true},
      {"the input cut by another process",
       [](const TempDir& dir, const TempDir& out, const std::vector<std::string>& args) {
         return ActWhileStopped(dir, out, args, [](const std::string& input) {
           EXPECT_EQ(truncate(input.c_str(), kLargeSize / 2), 0);
         });
       },
       false},
      {"the input written over in place",
       [](const TempDir& dir, const TempDir& out, const std::vector<std::string>& args) {
         return ActWhileStopped(dir, out, args, [](const std::string& input) {
           const int fd = open(input.c_str(), O_WRONLY);
           EXPECT_EQ(pwrite(fd, "99", 2, kLargeSize - 100), 2);
           close(fd);
         });
       },
       false},
  };
  for (const Cut& cut : cuts) {
    for (const Mode& mode : modes) {
      const std::string what = std::string(cut.what) + ", " + mode.what;
      TempDir dir, out;
      WriteRepeated(dir / "big.bas", kBlock, kLargeSize);
      const uint64_t before = FileDigest(dir / "big.bas");
      std::vector<std::string> args = mode.options;
      args.push_back("big.bas");
      const int status = cut.run(dir, out, args);
      ASSERT_NE(status, -1) << what << ": the run read its input before it was stopped";
      // A check tells a file it could not read with 2, as cmp does.
      const bool check = mode.options.back() == "--check";
      EXPECT_EQ(status, check ? 2 : 1) << what;
      EXPECT_EQ(ReadFile(out / "stderr"), "klovet: big.bas: Device I/O error\n") << what;
      if (mode.in_place) {
        EXPECT_EQ(ReportText(ReadFile(out / "stdout")), "Device I/O error") << what;
      }
      // The input as the cut left it, no backup, no work file.
      EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"big.bas"}) << what;
      if (cut.input_kept) {
        EXPECT_EQ(FileDigest(dir / "big.bas"), before) << what;
      }
    }
  }
}

}  // namespace
}  // namespace testing_support
