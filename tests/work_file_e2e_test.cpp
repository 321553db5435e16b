// The work file and the swap as a second user or an attacker meets them, on
// real files as root: an existing TEMP.DAT of any kind is never used, the
// swap puts in place only what the run wrote over only what it read, the
// result keeps the input's owner, mode, ACL and attributes, and limits end
// in a report. Races are made exact by stopping the run once its work file
// has bytes, acting, and letting it go on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/fault_pty.h"
#include "support/fault_run.h"
#include "support/fs_files.h"
#include "support/klovet_run.h"
#include "support/temp_dir.h"

namespace testing_support {
namespace {

constexpr uid_t kUser = 1001;    // owns the input
constexpr uid_t kOther = 1002;   // another user of the same machine
constexpr uid_t kReader = 1003;  // named in the input's ACL

#define SKIP_UNLESS_ROOT() \
  if (geteuid() != 0) GTEST_SKIP() << "needs root: files of other users, ACLs"

const std::string kText = OwnedBasic("MINE", 200);
const std::string kFiltered = OwnedBasicFiltered("MINE", 200);

// What a shell command prints.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
    pclose(pipe);
  }
  return text;
}

// The ACL (numeric, without the file's name) and the user attributes.
std::string Acl(const std::string& path) {
  return Output("getfacl -cpn '" + path + "' 2>&1");
}
std::string UserAttributes(const std::string& path) {
  return Output("getfattr -d -m '^user\\.' '" + path + "' 2>&1 | tail -n +2");
}

struct stat StatOf(const std::string& path) {
  struct stat info = {};
  lstat(path.c_str(), &info);
  return info;
}

// A directory the second users may enter.
std::string OpenDirectory(const TempDir& dir) {
  chmod(dir.path().c_str(), 0755);
  return dir.path();
}

struct ExistingCase {
  const char* what;
  std::function<void(const TempDir&)> prepare;  // sub/prog.bas is there
  const char* report;
  std::function<void(const TempDir&)> check;
};

void NoCheck(const TempDir&) {}

TEST(WorkFile, AnExistingWorkFileIsNeverUsed) {
  SKIP_UNLESS_ROOT();
  int held = -1;
  const ExistingCase cases[] = {
      {"own temp.dat in the current directory",
       [](const TempDir& d) { WriteFile(d / "temp.dat", "notes\n"); }, nullptr,
       [](const TempDir& d) {
         EXPECT_EQ(ReadFile(d / "temp.dat"), "notes\n");
         EXPECT_EQ(ReadFile(d / "sub/prog.bas"), kFiltered);
         EXPECT_EQ(Names(d / "sub"), (std::vector<std::string>{"prog.bak", "prog.bas"}));
       }},
      {"own temp.dat beside the input",
       [](const TempDir& d) { WriteFile(d / "sub/temp.dat", "notes\n"); }, "File already exists",
       NoCheck},
      {"a hard link of another file",
       [](const TempDir& d) {
         WriteFile(d / "victim", "victim's bytes\n");
         link((d / "victim").c_str(), (d / "sub/TEMP.DAT").c_str());
       },
       "File already exists",
       [](const TempDir& d) {
         EXPECT_EQ(ReadFile(d / "victim"), "victim's bytes\n");
         EXPECT_EQ(StatOf(d / "victim").st_nlink, 2u);
       }},
      {"root's 0660 file linked by a user who may write it",
       [](const TempDir& d) {
         WriteFile(d / "etcfile", "root's settings\n");
         chmod((d / "etcfile").c_str(), 0660);
         link((d / "etcfile").c_str(), (d / "sub/temp.dat").c_str());
       },
       "File already exists",
       [](const TempDir& d) {
         EXPECT_EQ(StatOf(d / "etcfile").st_mode & 07777, 0660u);
         EXPECT_EQ(StatOf(d / "etcfile").st_uid, 0u);
         EXPECT_EQ(ReadFile(d / "etcfile"), "root's settings\n");
       }},
      {"another user's temp.dat, held open",
       [&held](const TempDir& d) {
         WriteFile(d / "sub/temp.dat", "");
         chown((d / "sub/temp.dat").c_str(), kOther, kOther);
         held = open((d / "sub/temp.dat").c_str(), O_RDONLY);
       },
       "File already exists",
       [](const TempDir& d) {
         EXPECT_EQ(StatOf(d / "sub/temp.dat").st_size, 0);
         EXPECT_EQ(StatOf(d / "sub/temp.dat").st_uid, kOther);
         EXPECT_EQ(StatOf(d / "sub/prog.bas").st_uid, kUser);
       }},
      {"a live run's temp.dat",
       [&held](const TempDir& d) {
         WriteFile(d / "sub/temp.dat", "another run's text");
         held = open((d / "sub/temp.dat").c_str(), O_RDONLY);
         flock(held, LOCK_EX);
       },
       "Permission denied", NoCheck},
      {"a symbolic link to a missing file",
       [](const TempDir& d) { symlink("../made", (d / "sub/Temp.Dat").c_str()); },
       "File already exists", [](const TempDir& d) { EXPECT_FALSE(Exists(d / "made")); }},
      {"a FIFO", [](const TempDir& d) { mkfifo((d / "sub/temp.dat").c_str(), 0666); },
       "File already exists", NoCheck},
      {"a directory", [](const TempDir& d) { mkdir((d / "sub/TEMP.DAT").c_str(), 0777); },
       "File already exists", NoCheck},
  };
  for (const ExistingCase& c : cases) {
    TempDir dir;
    mkdir((dir / "sub").c_str(), 0777);
    WriteFile(dir / "sub/prog.bas", kText);
    chown((dir / "sub/prog.bas").c_str(), kUser, kUser);
    c.prepare(dir);
    const auto before = Snapshot(dir / "sub");
    // An old access time shows whether the input was read at all.
    const timespec long_ago[2] = {{946684800, 0}, {0, UTIME_OMIT}};
    utimensat(AT_FDCWD, (dir / "sub/prog.bas").c_str(), long_ago, 0);
    const BoundedResult result = RunBounded({dir.path(), {"sub/prog.bas"}, 10});
    if (held >= 0) close(held);
    held = -1;
    EXPECT_FALSE(result.timed_out) << c.what;
    if (c.report == nullptr) {
      EXPECT_EQ(result.status, 0) << c.what << ": " << result.output;
    } else {
      EXPECT_EQ(result.status, 1) << c.what;
      EXPECT_EQ(ReportText(result.output), c.report) << c.what << ": " << result.output;
      EXPECT_EQ(StatOf(dir / "sub/prog.bas").st_atim.tv_sec, long_ago[0].tv_sec)
          << c.what << ": the input was read before the refusal";
      EXPECT_EQ(Snapshot(dir / "sub"), before) << c.what;
    }
    c.check(dir);
  }
}

struct AttributeCase {
  const char* what;
  std::string setup;  // shell commands run in the directory
  mode_t mask = 022;  // the run's umask
};

TEST(WorkFile, ResultKeepsOwnerModeAclAndAttributes) {
  SKIP_UNLESS_ROOT();
  const std::string user = std::to_string(kUser), other = std::to_string(kOther),
                    reader = std::to_string(kReader);
  const AttributeCase cases[] = {
      {"another user's file, 0640", "chmod 640 sub/prog.bas"},
      {"a named user and a mask below the group bits",
       "chmod 664 sub/prog.bas && setfacl -m u:" + reader + ":r,m::r sub/prog.bas"},
      {"a directory's default ACL",
       "chmod 600 sub/prog.bas && setfacl -d -m u:" + other + ":rwx,g::rwx,o::rwx sub"},
      {"extended attributes",
       "setfattr -n user.origin -v kept sub/prog.bas && setfattr -n user.empty sub/prog.bas"},
      {"set-group-ID and a group of its own",
       "chown :" + other + " sub/prog.bas && chmod 2750 sub/prog.bas"},
      // The run's own files: the owner is already right, the mode is not.
      {"the run's own file, under a umask that closes it",
       "chown 0:0 sub/prog.bas && chmod 644 sub/prog.bas", 077},
      {"the run's own file, set-user-ID and sticky",
       "chown 0:0 sub/prog.bas && chmod 5755 sub/prog.bas"},
      {"the run's own file, in a directory with a default ACL",
       "chown 0:0 sub/prog.bas && chmod 664 sub/prog.bas && setfacl -d -m u:" + other +
           ":rwx,g::rwx,o::rwx sub"},
  };
  for (const AttributeCase& c : cases) {
    TempDir dir;
    mkdir((dir / "sub").c_str(), 0755);
    WriteFile(dir / "sub/prog.bas", kText);
    chown((dir / "sub/prog.bas").c_str(), kUser, kUser);
    ASSERT_EQ(Shell("cd '" + dir.path() + "' && " + c.setup), 0) << c.what;
    const struct stat before = StatOf(dir / "sub/prog.bas");
    const std::string acl = Acl(dir / "sub/prog.bas");
    const std::string attributes = UserAttributes(dir / "sub/prog.bas");
    const mode_t mask = umask(c.mask);
    const BoundedResult result = RunBounded({dir.path(), {"SUB\\PROG.BAS"}, 10});
    umask(mask);
    ASSERT_EQ(result.status, 0) << c.what << ": " << result.output;
    ASSERT_EQ(ReadFile(dir / "sub/prog.bas"), kFiltered) << c.what;
    const struct stat after = StatOf(dir / "sub/prog.bas");
    EXPECT_EQ(after.st_uid, before.st_uid) << c.what;
    EXPECT_EQ(after.st_gid, before.st_gid) << c.what;
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777) << c.what;
    EXPECT_EQ(Acl(dir / "sub/prog.bas"), acl) << c.what;
    EXPECT_EQ(UserAttributes(dir / "sub/prog.bas"), attributes) << c.what;
    // The backup is the input itself, untouched.
    EXPECT_EQ(ReadFile(dir / "sub/prog.bak"), kText) << c.what;
    EXPECT_EQ(Acl(dir / "sub/prog.bak"), acl) << c.what;
  }
}

bool HaveStrace() {
  return Shell("strace -qq -o /dev/null true 2>/dev/null") == 0;
}

TEST(WorkFile, NoOneElseCanWriteTheResultOnItsWay) {
  // Each step that gives the result the input's owner, attributes, ACL and
  // mode is held for a second by strace, while a user whom the directory's
  // default ACL names keeps trying to open the work file for writing: the
  // file must be closed to them at every step, as the input is.
  SKIP_UNLESS_ROOT();
  if (!HaveStrace()) GTEST_SKIP() << "needs strace";
  const char* const held_calls[] = {"fchown", "fsetxattr", "fchmod"};
  for (const char* call : held_calls) {
    TempDir dir;
    const std::string base = OpenDirectory(dir);
    mkdir((dir / "sub").c_str(), 0755);
    WriteFile(dir / "sub/prog.bas", kText);
    chown((dir / "sub/prog.bas").c_str(), kUser, kUser);
    chmod((dir / "sub/prog.bas").c_str(), 0664);
    ASSERT_EQ(Shell("setfacl -d -m u:" + std::to_string(kOther) + ":rwx,g::rwx,o::rwx '" + base +
                    "/sub'"),
              0);
    const std::string acl = Acl(dir / "sub/prog.bas");
    const pid_t other = fork();
    if (other == 0) {
      if (setgid(kOther) != 0 || setuid(kOther) != 0) _exit(2);
      const std::string work = dir / "sub/temp.dat";
      while (!Exists(dir / "status.txt")) {
        const int fd = open(work.c_str(), O_WRONLY | O_NOFOLLOW);
        if (fd >= 0) _exit(1);
        usleep(1000);
      }
      _exit(0);
    }
    Shell("cd '" + base + "' && strace -f -qq -o /dev/null -e inject=" + call +
          ":delay_enter=1000000 " + KLOVET_BINARY +
          " sub/prog.bas </dev/null >/dev/null; echo $? >status.txt");
    EXPECT_EQ(WaitFor(other, 10), 0) << call << ": the work file was open to another user";
    EXPECT_EQ(ReadFile(dir / "status.txt"), "0\n") << call;
    EXPECT_EQ(ReadFile(dir / "sub/prog.bas"), kFiltered) << call;
    EXPECT_EQ(Acl(dir / "sub/prog.bas"), acl) << call;
  }
}

TEST(WorkFile, ASecondUserKeepsTheirOwnFile) {
  // Not root: the owner cannot be given away, the group and mode are kept.
  SKIP_UNLESS_ROOT();
  TempDir dir;
  const std::string base = OpenDirectory(dir);
  mkdir((dir / "home").c_str(), 0700);
  chown((dir / "home").c_str(), kUser, kUser);
  WriteFile(dir / "home/prog.bas", kText);
  chown((dir / "home/prog.bas").c_str(), kUser, kUser);
  chmod((dir / "home/prog.bas").c_str(), 0604);
  const int status = Shell("cd '" + base + "/home' && setpriv --reuid=" + std::to_string(kUser) +
                           " --regid=" + std::to_string(kUser) + " --clear-groups " +
                           KLOVET_BINARY + " prog.bas </dev/null >/dev/null");
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ReadFile(dir / "home/prog.bas"), kFiltered);
  EXPECT_EQ(StatOf(dir / "home/prog.bas").st_uid, kUser);
  EXPECT_EQ(StatOf(dir / "home/prog.bas").st_mode & 07777, 0604u);
  EXPECT_EQ(Names(dir / "home"), (std::vector<std::string>{"prog.bak", "prog.bas"}));
}

struct LinkCase {
  const char* what;
  std::function<std::string(const TempDir&)> target;  // what sub/prog.bas points to
};

TEST(WorkFile, ASymbolicLinkInputIsReplacedAndItsTargetKept) {
  // As sed -i without --follow-symlinks: the filtered file takes the link's
  // place with the target's owner and mode, the link becomes the backup,
  // and the target keeps its bytes.
  SKIP_UNLESS_ROOT();
  const LinkCase cases[] = {
      {"relative, into another directory", [](const TempDir&) { return "../other/t.bas"; }},
      {"absolute", [](const TempDir& d) { return d / "other/t.bas"; }},
  };
  for (const LinkCase& c : cases) {
    TempDir dir;
    mkdir((dir / "sub").c_str(), 0755);
    mkdir((dir / "other").c_str(), 0755);
    WriteFile(dir / "other/t.bas", kText);
    chown((dir / "other/t.bas").c_str(), kUser, kUser);
    chmod((dir / "other/t.bas").c_str(), 0640);
    const std::string target = c.target(dir);
    ASSERT_EQ(symlink(target.c_str(), (dir / "sub/prog.bas").c_str()), 0) << c.what;
    const BoundedResult result = RunBounded({dir.path(), {"sub/prog.bas"}, 10});
    ASSERT_EQ(result.status, 0) << c.what << ": " << result.output;
    const struct stat placed = StatOf(dir / "sub/prog.bas");
    EXPECT_TRUE(S_ISREG(placed.st_mode)) << c.what;
    EXPECT_EQ(placed.st_uid, kUser) << c.what;
    EXPECT_EQ(placed.st_mode & 07777, 0640u) << c.what;
    EXPECT_EQ(ReadFile(dir / "sub/prog.bas"), kFiltered) << c.what;
    char link[4096] = {};
    EXPECT_GT(readlink((dir / "sub/prog.bak").c_str(), link, sizeof link - 1), 0) << c.what;
    EXPECT_EQ(link, target) << c.what;
    EXPECT_EQ(ReadFile(dir / "other/t.bas"), kText) << c.what;
    EXPECT_EQ(Names(dir / "sub"), (std::vector<std::string>{"prog.bak", "prog.bas"})) << c.what;
  }
}

// A run without a terminal that can be stopped once its work file has bytes.
class StoppableRun {
 public:
  // data_limit > 0: the run's data segment limit (RLIMIT_DATA) in bytes.
  StoppableRun(const std::string& directory, const std::string& name, rlim_t data_limit = 0)
      : work_file_(directory + "/temp.dat") {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, STDIN_FILENO);
      ResetSignalsForChild();
      const rlimit limit{data_limit, data_limit};
      if (data_limit > 0) setrlimit(RLIMIT_DATA, &limit);
      // Below the test's priority, so that a busy machine slows the run and
      // not the test watching for its work file.
      setpriority(PRIO_PROCESS, 0, 19);
      if (chdir(directory.c_str()) == 0) ExecKlovet({name});
      _exit(127);
    }
    close(fds[1]);
    output_ = fds[0];
  }
  ~StoppableRun() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }
  // Stops the run once its work file has bytes; false when it got past its
  // work file first.
  bool StopInTheMiddle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      if (StatOf(work_file_).st_size > 0) {
        kill(pid_, SIGSTOP);
        int raw;
        if (waitpid(pid_, &raw, WUNTRACED) != pid_ || !WIFSTOPPED(raw)) return false;
        // Still in the middle: the swap did not come between the look and the stop.
        return StatOf(work_file_).st_size > 0;
      }
      int raw;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
  }
  // Lets the run go on to its end: its exit status; the report in output().
  int Finish() {
    kill(pid_, SIGCONT);
    status_ = WaitFor(pid_, 60);
    char buffer[512];
    ssize_t got;
    while ((got = read(output_, buffer, sizeof buffer)) > 0) text_.append(buffer, got);
    return status_;
  }
  const std::string& output() const { return text_; }
  // The work file the stopped run is writing, so a test can take its place.
  const std::string& work_file() const { return work_file_; }

 private:
  std::string work_file_;
  pid_t pid_ = -1;
  int output_ = -1;
  int status_ = -1;
  std::string text_;
};

// Large enough that a run is caught in the middle of it.
const std::string kBlock = "10 PRINT \"HELLO\" ' greet\r\n  ' note\r\n20 GOTO 10\r\n";
constexpr int64_t kLargeSize = 64 << 20;

struct RaceCase {
  const char* what;
  // Acts on the directory while the run on big.bas is stopped.
  std::function<void(const TempDir&, StoppableRun&)> act;
  const char* work_file_after;  // what temp.dat holds after the run, or nullptr
};

TEST(WorkFile, TheSwapPutsInPlaceOnlyWhatTheRunWroteOverOnlyWhatItRead) {
  const RaceCase cases[] = {
      {"another file renamed to temp.dat",
       [](const TempDir& d, StoppableRun& run) {
         WriteFile(d / "theirs", "their text\r\n");
         rename((d / "theirs").c_str(), run.work_file().c_str());
       },
       "their text\r\n"},
      {"input appended to",
       [](const TempDir& d, StoppableRun&) {
         const int fd = open((d / "big.bas").c_str(), O_WRONLY | O_APPEND);
         EXPECT_EQ(write(fd, "99 END\r\n", 8), 8);
         close(fd);
       },
       nullptr},
      {"input replaced",
       [](const TempDir& d, StoppableRun&) {
         WriteFile(d / "new.bas", "10 PRINT \"NEW\"\r\n");
         rename((d / "new.bas").c_str(), (d / "big.bas").c_str());
       },
       nullptr},
  };
  for (const RaceCase& c : cases) {
    TempDir dir;
    WriteRepeated(dir / "big.bas", kBlock, kLargeSize);
    StoppableRun run(dir.path(), "big.bas");
    ASSERT_TRUE(run.StopInTheMiddle()) << c.what << ": the run ended before it was stopped";
    c.act(dir, run);
    const uint64_t input = FileDigest(dir / "big.bas");
    EXPECT_EQ(run.Finish(), 1) << c.what;
    EXPECT_EQ(ReportText(run.output()), "Path/File access error") << c.what << run.output();
    // The input as it is now, no backup, and no work file of this run.
    EXPECT_EQ(FileDigest(dir / "big.bas"), input) << c.what;
    EXPECT_FALSE(Exists(dir / "big.bak")) << c.what;
    if (c.work_file_after != nullptr)
      EXPECT_EQ(ReadFile(dir / "temp.dat"), c.work_file_after) << c.what;
    else
      EXPECT_FALSE(Exists(dir / "temp.dat")) << c.what;
  }
}

TEST(WorkFile, ARunNeverTakesAnotherRunsWorkFile) {
  // Run A's temp.dat is removed while it works; run B then makes its own.
  // A must not swap B's text in, nor remove B's file; B completes.
  TempDir dir;
  WriteRepeated(dir / "a.bas", kBlock, kLargeSize);
  WriteRepeated(dir / "b.bas", kBlock + kBlock, kLargeSize);
  const uint64_t a = FileDigest(dir / "a.bas"), b = FileDigest(dir / "b.bas");
  StoppableRun first(dir.path(), "a.bas");
  ASSERT_TRUE(first.StopInTheMiddle());
  unlink(first.work_file().c_str());
  StoppableRun second(dir.path(), "b.bas");
  ASSERT_TRUE(second.StopInTheMiddle());
  EXPECT_EQ(first.Finish(), 1);
  EXPECT_EQ(ReportText(first.output()), "Path/File access error") << first.output();
  EXPECT_EQ(FileDigest(dir / "a.bas"), a);
  EXPECT_FALSE(Exists(dir / "a.bak"));
  EXPECT_GT(StatOf(dir / "temp.dat").st_size, 0);
  EXPECT_EQ(second.Finish(), 0) << second.output();
  EXPECT_EQ(FileDigest(dir / "b.bak"), b);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.bas", "b.bak", "b.bas"}));
}

// A way of the swap: the options of the run, what strace injects besides
// the hold, and whether a backup is kept.
struct SwapWay {
  const char* what;
  const char* option;
  const char* inject;
  bool backup;
};

// Another process's move while the run is held.
enum class Move { kOntoWorkFile, kOntoBackup, kNewSave };

struct MoveCase {
  Move move;
  const char* target;  // the name the other file is renamed onto
  const char* text;    // the other file's bytes
};

// A call of the swap to hold: its name and its occurrence in the run.
struct HeldCall {
  std::string name;
  int occurrence;
  bool before_refusal;  // before the exchange that the way refuses
};

// The calls of the swap (from the run's first signal hold on) that name the
// input's directory's entries, found from a run of that way; renameat2
// itself is left out where the way injects into it.
std::vector<HeldCall> SwapCalls(const SwapWay& way) {
  TempDir dir;
  WriteFile(dir / "prog.bas", kText);
  const std::string log = dir / "calls.log";
  Shell("cd '" + dir.path() + "' && strace -qq -o '" + log +
        "' -e trace=rt_sigprocmask,newfstatat,renameat2,unlinkat " + way.inject + " " +
        KLOVET_BINARY + " " + way.option + " prog.bas </dev/null >/dev/null 2>&1");
  std::vector<HeldCall> calls;
  std::map<std::string, int> seen;
  bool in_swap = false, after_refusal = false;
  std::istringstream lines(ReadFile(log));
  for (std::string line; std::getline(lines, line);) {
    const size_t open = line.find('(');
    if (open == std::string::npos) continue;
    const std::string name = line.substr(0, open);
    if (name == "rt_sigprocmask") {
      in_swap = in_swap || line.find("SIG_BLOCK") != std::string::npos;
      continue;
    }
    const int occurrence = ++seen[name];
    const bool injected = std::string(way.inject).find(name) != std::string::npos;
    if (injected && line.find("RENAME_EXCHANGE") != std::string::npos) after_refusal = true;
    if (in_swap && !injected) calls.push_back({name, occurrence, !after_refusal});
  }
  return calls;
}

// The pid of the run that strace's log says is stopped, once it is; -1 when
// the run ended first.
pid_t StoppedRun(const std::string& log, const std::string& status_file) {
  const std::string mark = " --- stopped by SIGSTOP ---";
  for (int ms = 0; ms < 20000 && !Exists(status_file); ++ms) {
    const std::string text = ReadFile(log);
    const size_t at = text.find(mark);
    if (at != std::string::npos) {
      const size_t line = text.rfind('\n', at);
      return static_cast<pid_t>(std::stol(text.substr(line == std::string::npos ? 0 : line + 1)));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return -1;
}

// Lets the stopped run pid go on until it ends: a SIGCONT that strace's
// own delivery of the stop overtook is sent again.
void GoOn(pid_t pid, const std::string& status_file) {
  const std::string stat_file = "/proc/" + std::to_string(pid) + "/stat";
  for (int ms = 0; ms < 10000 && !Exists(status_file); ms += 20) {
    const std::string stat = ReadFile(stat_file);
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) break;
    if (stat[close + 2] == 't' || stat[close + 2] == 'T') kill(pid, SIGCONT);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The names, one blank between them.
std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

// Where the failure line on standard error says the original is, or "".
std::string KeptAs(const std::string& errors) {
  const std::string mark = " (the original is kept as ";
  const size_t at = errors.find(mark);
  if (at == std::string::npos) return "";
  const size_t end = errors.find(')', at + mark.size());
  return errors.substr(at + mark.size(), end - at - mark.size());
}

// Checks the swap's promises on the directory after a run held at one call
// while another process made its move; returns what broke, or "".
std::string BrokenPromise(const TempDir& dir, const SwapWay& way, const MoveCase& move) {
  const std::string status = ReadFile(dir / "status.txt");
  const std::string errors = ReadFile(dir / "err.txt");
  const std::string kept = KeptAs(errors);
  const std::string input = ReadFile(dir / "prog.bas");
  // The other file keeps the name it was given, whatever the run did.
  if (ReadFile(dir / move.target) != move.text) return "the other file lost its name";
  std::vector<std::string> expected{"err.txt",    "out.txt",    "prog.bas",
                                    "status.txt", "strace.log", move.target};
  std::string original_at;
  for (const std::string& name : Names(dir.path()))
    if (name != "strace.log" && ReadFile(dir / name) == kText) original_at = name;
  if (status == "0\n") {
    if (move.move != Move::kNewSave && input != kFiltered) return "completed, wrong text";
    if (way.backup) {
      if (move.move != Move::kOntoBackup && ReadFile(dir / "prog.bak") != kText)
        return "completed, backup differs";
      expected.push_back("prog.bak");
    }
  } else {
    if (status != "1\n") return "exit status " + status;
    const std::string report = ReportText(ReadFile(dir / "out.txt"));
    if (report != "Path/File access error" && report != "File already exists")
      return "report " + report;
    if (!kept.empty()) {
      if (ReadFile(dir / kept) != kText) return "the original is not kept as " + kept;
      expected.push_back(kept);
    }
    if (!original_at.empty() && original_at != "prog.bas" && original_at != kept)
      return "the original is under " + original_at + ", not named: " + errors;
    if (move.move != Move::kNewSave && input != kText && !original_at.empty() && kept.empty())
      return "failed, the input's name holds another text";
  }
  // The original is lost only where the move itself replaced its last name,
  // or where the run removed it on purpose.
  const bool removed = status == "0\n" && !way.backup;
  if (original_at.empty() && move.move == Move::kOntoWorkFile && !removed)
    return "the original is lost";
  std::sort(expected.begin(), expected.end());
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  if (Names(dir.path()) != expected) return "files left: " + Joined(Names(dir.path()));
  return "";
}

TEST(WorkFile, AWorkFileMadeBetweenABatchsFilesIsFound) {
  // A batch searches its directory for the work file's name once; later
  // files still look for the spellings another run or user makes it under.
  // strace stops the run at its first look at the second file, while
  // another process makes the work file, and lets it go on.
  if (!HaveStrace()) GTEST_SKIP() << "needs strace";
  const struct {
    const char* name;
    bool locked;
    const char* report;
  } cases[] = {{"temp.dat", false, "File already exists (temp.dat is in the way)"},
               {"TEMP.DAT", false, "File already exists (TEMP.DAT is in the way)"},
               {"temp.dat", true, "Permission denied (another run is writing temp.dat)"}};
  for (const auto& c : cases) {
    const std::string what = std::string(c.name) + (c.locked ? ", locked" : "");
    TempDir dir;
    WriteFile(dir / "a.bas", kText);
    WriteFile(dir / "b.bas", kText);
    const std::string command =
        "cd '" + dir.path() + "' && strace -f -qq -o strace.log -P '" + dir.path() +
        "/b.bas' -e trace=newfstatat " + "-e inject=newfstatat:signal=SIGSTOP:when=1 " +
        KLOVET_BINARY + " -q a.bas b.bas </dev/null >out.txt 2>err.txt; echo $? >status.txt";
    std::thread run([&command] { Shell(command); });
    const pid_t pid = StoppedRun(dir / "strace.log", dir / "status.txt");
    ASSERT_GT(pid, 0) << what;
    WriteFile(dir / c.name, "theirs\n");
    const int held = open((dir / c.name).c_str(), O_RDONLY);
    if (c.locked) flock(held, LOCK_EX);
    GoOn(pid, dir / "status.txt");
    run.join();
    close(held);
    EXPECT_EQ(ReadFile(dir / "a.bas"), kFiltered) << what;
    EXPECT_EQ(ReadFile(dir / "b.bas"), kText) << what;
    EXPECT_EQ(ReadFile(dir / c.name), "theirs\n") << what;
    std::vector<std::string> expected = {"a.bak",   "a.bas",   "b.bas",      c.name,
                                         "err.txt", "out.txt", "status.txt", "strace.log"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir.path()), expected) << what;
    EXPECT_EQ(ReadFile(dir / "err.txt"), std::string("klovet: b.bas: ") + c.report + "\n") << what;
  }
}

TEST(WorkFile, NoMoveOfAnotherProcessMakesTheSwapLoseOrMisplaceAFile) {
  // strace stops the run at each call of its swap in turn, on each way of
  // the swap (names exchanged, no backup, names that cannot be exchanged);
  // meanwhile another user's file is renamed onto the work file's name or
  // onto the backup's name, or an editor saves over the input by renaming a
  // new file onto its name. Then the run goes on, and the directory must
  // show that the run moved onto the input's name only the file it wrote,
  // removed only its own files, let the other file keep its name and the
  // new save win, and named where it kept the original when it stopped.
  if (!HaveStrace()) GTEST_SKIP() << "needs strace";
  const SwapWay ways[] = {
      {"names exchanged", "", "", true},
      {"without a backup", "--no-backup", "", false},
      {"names not exchanged", "", "-e inject=renameat2:error=EINVAL:when=2", true},
  };
  const MoveCase moves[] = {{Move::kOntoWorkFile, "temp.dat", "their text\r\n"},
                            {Move::kOntoBackup, "prog.bak", "their text\r\n"},
                            {Move::kNewSave, "prog.bas", "10 PRINT \"NEW\"\r\n"}};
  int held = 0;
  for (const SwapWay& way : ways) {
    const std::vector<HeldCall> calls = SwapCalls(way);
    EXPECT_GE(calls.size(), 4u) << way.what;
    for (const HeldCall& call : calls) {
      for (const MoveCase& move : moves) {
        // A file that takes the work file's name before the refused exchange
        // gets it back through the refused call's own count, which strace
        // refuses instead.
        if (*way.inject != '\0' && call.before_refusal && move.move == Move::kOntoWorkFile)
          continue;
        const std::string what = std::string(way.what) + ", " + call.name + " #" +
                                 std::to_string(call.occurrence) + ", onto " + move.target;
        TempDir dir;
        WriteFile(dir / "prog.bas", kText);
        WriteFile(dir / "theirs", move.text);
        if (geteuid() == 0) chown((dir / "theirs").c_str(), kOther, kOther);
        const std::string command =
            "cd '" + dir.path() + "' && strace -f -qq -o strace.log " +
            "-e trace=newfstatat,renameat2,unlinkat " + way.inject + " -e inject=" + call.name +
            ":signal=SIGSTOP:when=" + std::to_string(call.occurrence) + " " + KLOVET_BINARY + " " +
            way.option + " prog.bas </dev/null >out.txt 2>err.txt; echo $? >status.txt";
        std::thread run([&command] { Shell(command); });
        const pid_t pid = StoppedRun(dir / "strace.log", dir / "status.txt");
        if (pid > 0) ++held;
        rename((dir / "theirs").c_str(), (dir / move.target).c_str());
        if (pid > 0) GoOn(pid, dir / "status.txt");
        run.join();
        EXPECT_EQ(BrokenPromise(dir, way, move), "") << what;
      }
    }
  }
  EXPECT_GT(held, 0);
}

TEST(WorkFile, SymbolicLinkAndLockedInputsSwapByExchange) {
  // Neither a symbolic link nor another's lock sends the swap on another
  // way: the names are exchanged, and the result is whole.
  if (!HaveStrace()) GTEST_SKIP() << "needs strace";
  for (const bool link : {false, true}) {
    TempDir dir;
    WriteFile(dir / "real.bas", kText);
    if (link)
      ASSERT_EQ(symlink("real.bas", (dir / "prog.bas").c_str()), 0);
    else
      ASSERT_EQ(rename((dir / "real.bas").c_str(), (dir / "prog.bas").c_str()), 0);
    const int held = open((dir / "prog.bas").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_SH), 0);
    const std::string log = dir / "calls.log";
    const int status = Shell("cd '" + dir.path() + "' && strace -f -qq -o '" + log +
                             "' -e trace=renameat2,renameat,rename " + KLOVET_BINARY +
                             " prog.bas </dev/null >/dev/null");
    close(held);
    EXPECT_EQ(status, 0) << link;
    EXPECT_NE(ReadFile(log).find("RENAME_EXCHANGE) = 0"), std::string::npos) << ReadFile(log);
    EXPECT_EQ(ReadFile(log).find("renameat("), std::string::npos) << ReadFile(log);
    EXPECT_EQ(ReadFile(dir / "prog.bas"), kFiltered) << link;
    EXPECT_EQ(ReadFile(dir / "prog.bak"), kText) << link;
  }
}

// The pid of the only child of process parent, or -1.
pid_t OnlyChild(pid_t parent) {
  const std::string children =
      ReadFile("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
  return children.empty() ? -1 : static_cast<pid_t>(std::stol(children));
}

TEST(WorkFile, ASigtermAsTheNamedWorkFileIsMadeRemovesIt) {
  // Where the file system makes no unnamed files, the work file is created
  // under its name: strace refuses the unnamed one and holds the lock taken
  // on the named one for a second, and a SIGTERM comes then. The clean-up is
  // armed before the name exists, so the file goes.
  if (!HaveStrace()) GTEST_SKIP() << "needs strace";
  TempDir dir;
  WriteFile(dir / "prog.bas", kText);
  // Which open makes the unnamed file.
  const std::string log = dir / "calls.log";
  Shell("cd '" + dir.path() + "' && strace -qq -o '" + log + "' -e trace=openat " + KLOVET_BINARY +
        " prog.bas </dev/null >/dev/null; rm -f prog.bak");
  WriteFile(dir / "prog.bas", kText);
  int opens = 0, unnamed = 0;
  const std::string calls = ReadFile(log);
  for (size_t at = calls.find("openat("); at != std::string::npos;
       at = calls.find("openat(", at + 1)) {
    ++opens;
    const size_t end = calls.find('\n', at);
    if (calls.substr(at, end - at).find("O_TMPFILE") != std::string::npos) {
      unnamed = opens;
      break;
    }
  }
  ASSERT_GT(unnamed, 0) << calls;
  unlink(log.c_str());
  const pid_t tracer = fork();
  if (tracer == 0) {
    ResetSignalsForChild();
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    const std::string unnamed_refused =
        "inject=openat:error=EOPNOTSUPP:when=" + std::to_string(unnamed);
    execlp("strace", "strace", "-qq", "-o", "/dev/null", "-e", unnamed_refused.c_str(), "-e",
           "inject=flock:delay_enter=1000000:when=1", KLOVET_BINARY, "prog.bas", nullptr);
    _exit(127);
  }
  bool named = false;
  for (int ms = 0; ms < 10000 && !(named = Exists(dir / "temp.dat")); ++ms)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(named) << "the named work file was never made";
  const pid_t run = OnlyChild(tracer);
  ASSERT_GT(run, 0);
  kill(run, SIGTERM);
  WaitFor(tracer, 30);
  EXPECT_EQ(ReadFile(dir / "prog.bas"), kText);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"prog.bas"});
}

TEST(WorkFile, RunningOutOfMemoryIsAReport) {
  // Ever smaller data limits: each run completes, or ends with the report
  // "Out of memory" and nothing changed, until the program cannot start.
  TempDir dir;
  WriteFile(dir / "prog.bas", kText);
  int completed = 0, reported = 0;
  for (rlim_t limit = 2 << 20; limit > (64 << 10); limit -= 16 << 10) {
    StoppableRun run(dir.path(), "prog.bas", limit);
    const int status = run.Finish();
    // Below what the libraries need to load (127), or the C++ runtime to
    // raise anything at all (134): the limits above were all reports.
    if (status == 127 || (status == 134 && reported > 0)) break;
    if (status == 0) {
      ++completed;
      ASSERT_EQ(ReadFile(dir / "prog.bas"), kFiltered) << limit;
      unlink((dir / "prog.bas").c_str());
      rename((dir / "prog.bak").c_str(), (dir / "prog.bas").c_str());
      continue;
    }
    ++reported;
    ASSERT_EQ(status, 1) << limit;
    ASSERT_EQ(ReportText(run.output()), "Out of memory") << limit << ": " << run.output();
    ASSERT_EQ(Names(dir.path()), std::vector<std::string>{"prog.bas"}) << limit;
    ASSERT_EQ(ReadFile(dir / "prog.bas"), kText) << limit;
  }
  EXPECT_GT(completed, 0);
  EXPECT_GT(reported, 0);
}

TEST(WorkFile, LimitsEndInAReport) {
  // A file-size limit below the result's size: "Disk full", as a report,
  // and on a terminal its modes come back.
  TempDir dir;
  WriteFile(dir / "prog.bas", kText);
  const rlimit saved = [] {
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    return limit;
  }();
  rlimit small = saved;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  const BoundedResult plain = RunBounded({dir.path(), {"prog.bas"}, 10});
  PtyChild terminal(dir.path(), {"prog.bas"});
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(ReportText(plain.output), "Disk full") << plain.output;
  ASSERT_TRUE(terminal.started());
  // The report waits for a key on a terminal.
  for (int i = 0; i < 50 && terminal.Running(); ++i) {
    terminal.Pump(100);
    terminal.Type("x");
  }
  EXPECT_EQ(terminal.Wait(10), 1);
  const termios after = terminal.Modes();
  EXPECT_NE(after.c_lflag & ECHO, 0u);
  EXPECT_NE(after.c_lflag & ISIG, 0u);
  EXPECT_EQ(ReadFile(dir / "prog.bas"), kText);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"prog.bas"});
}

}  // namespace
}  // namespace testing_support
