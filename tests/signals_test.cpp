// Signals during a long run on a terminal: SIGTERM and SIGHUP end it with the
// input whole, the work file removed and the terminal's modes back; the break
// keys and SIGINT do nothing to a run, and Ctrl-C stops a batch of files
// after the one it came in; a standard output nobody reads does not hang the
// report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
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

const std::string kBlock = "10 PRINT \"HELLO\" ' greet\r\n  ' note\r\n20 GOTO 10\r\n";
const std::string kBlockFiltered = "10 PRINT \"HELLO\"\r\n20 GOTO 10\r\n";
constexpr int64_t kBlocks = (200 << 20) / 50;  // about 200 MB

int64_t SizeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

// A small file with a comment, for the batches around the long run.
const std::string kSmall = "10 PRINT 1 ' one\r\n";

// A 200 MB run on a terminal, caught once its work file has a few megabytes;
// big.bas among files, the others small.
class LongRun {
 public:
  explicit LongRun(const std::vector<std::string>& files = {"big.bas"}) {
    for (const std::string& file : files)
      if (file != "big.bas") WriteFile(dir / file, kSmall);
    WriteRepeated(dir / "big.bas", kBlock, kBlocks * kBlock.size());
    digest = FileDigest(dir / "big.bas");
    child = std::make_unique<PtyChild>(dir.path(), files);
  }
  // big.bas as a second link of master, whose digest is given: many runs on
  // one large input without writing it each time.
  LongRun(const std::string& master, uint64_t master_digest) : digest(master_digest) {
    if (link(master.c_str(), (dir / "big.bas").c_str()) != 0) return;
    child = std::make_unique<PtyChild>(dir.path(), std::vector<std::string>{"big.bas"});
  }
  // True once the run is in the middle of its work file, stopped there so
  // that it cannot end before the test has acted; Resume lets it go on.
  // False when the run got past its work file before it could be stopped.
  bool ReachMiddle() {
    for (int ms = 0; ms < 30000 && child->Running(); ++ms) {
      if (SizeOf(dir / "temp.dat") > (4 << 20)) {
        // The run may have put its result in place between the look and the
        // stop; then it is not in the middle any more.
        return child->Stop() && SizeOf(dir / "temp.dat") > 0;
      }
      child->Pump(1);
    }
    return false;
  }
  void Resume() { kill(child->pid(), SIGCONT); }

  TempDir dir;
  uint64_t digest = 0;
  std::unique_ptr<PtyChild> child;
};

// A long run made by make and stopped in the middle of its work file. A run
// on a busy machine can finish before the test looks; it is then made again,
// a few times. Null when none was caught.
std::unique_ptr<LongRun> CaughtInTheMiddle(const std::function<std::unique_ptr<LongRun>()>& make) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::unique_ptr<LongRun> run = make();
    if (run->child != nullptr && run->child->started() && run->ReachMiddle()) return run;
  }
  return nullptr;
}

TEST(Signals, EndingSignalsLeaveTheInputAndPutTheTerminalBack) {
  struct Case {
    const char* what;
    int signal;
    std::function<void(PtyChild&)> send;
  };
  const Case cases[] = {
      {"SIGTERM", SIGTERM, [](PtyChild& c) { kill(c.pid(), SIGTERM); }},
      {"SIGHUP", SIGHUP, [](PtyChild& c) { kill(c.pid(), SIGHUP); }},
      {"terminal hung up", SIGHUP, [](PtyChild& c) { c.HangUp(); }},
      {"a CPU time limit (SIGXCPU)", SIGXCPU, [](PtyChild& c) { kill(c.pid(), SIGXCPU); }},
      {"SIGALRM", SIGALRM, [](PtyChild& c) { kill(c.pid(), SIGALRM); }},
      {"SIGUSR1", SIGUSR1, [](PtyChild& c) { kill(c.pid(), SIGUSR1); }},
  };
  for (const Case& c : cases) {
    const auto caught = CaughtInTheMiddle([] { return std::make_unique<LongRun>(); });
    ASSERT_TRUE(caught != nullptr) << c.what << ": the run ended before the signal";
    LongRun& run = *caught;
    const bool hang_up = c.signal == SIGHUP && std::string(c.what) == "terminal hung up";
    if (!hang_up) {
      // The run turned echo and the quit and suspend keys off, and Ctrl-C
      // flushes nothing; they must come back.
      const termios during = run.child->Modes();
      EXPECT_EQ(during.c_lflag & ECHO, 0u) << c.what;
      EXPECT_NE(during.c_lflag & NOFLSH, 0u) << c.what;
      EXPECT_EQ(during.c_cc[VQUIT], _POSIX_VDISABLE) << c.what;
      EXPECT_EQ(during.c_cc[VSUSP], _POSIX_VDISABLE) << c.what;
    }
    c.send(*run.child);
    run.Resume();
    EXPECT_EQ(run.child->Wait(30), 128 + c.signal) << c.what;
    EXPECT_EQ(FileDigest(run.dir / "big.bas"), run.digest) << c.what;
    EXPECT_FALSE(Exists(run.dir / "big.bak")) << c.what;
    EXPECT_FALSE(Exists(run.dir / "temp.dat")) << c.what << ": the work file is left";
    if (hang_up) continue;
    const termios after = run.child->Modes();
    EXPECT_NE(after.c_lflag & ECHO, 0u) << c.what;
    EXPECT_NE(after.c_lflag & ISIG, 0u) << c.what;
    EXPECT_EQ(after.c_lflag & NOFLSH, 0u) << c.what;
    EXPECT_NE(after.c_cc[VQUIT], _POSIX_VDISABLE) << c.what;
    EXPECT_NE(after.c_cc[VSUSP], _POSIX_VDISABLE) << c.what;
  }
}

TEST(Signals, EverySignalThatEndsTheProcessRemovesTheWorkFile) {
  // Each signal whose default action ends the process, SIGKILL aside (the
  // break keys' SIGINT and SIGQUIT do nothing; SIGPIPE and SIGXFSZ are
  // ignored for the report and "Disk full"), the faults and every real-time
  // signal included: the input whole, no work file, the terminal back, and
  // the end the signal itself gives.
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  std::vector<int> signals = {SIGHUP,  SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,   SIGVTALRM,
                              SIGPROF, SIGXCPU, SIGPWR,  SIGIO,   SIGSTKFLT, SIGABRT,
                              SIGSYS,  SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGTRAP};
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) signals.push_back(number);
  TempDir masters;
  const std::string master = masters / "big.bas";
  WriteRepeated(master, kBlock, kBlocks * kBlock.size());
  const uint64_t digest = FileDigest(master);
  struct stat before = {};
  ASSERT_EQ(stat(master.c_str(), &before), 0);
  for (const int number : signals) {
    const std::string what = std::string(strsignal(number)) + " (" + std::to_string(number) + ")";
    const auto caught =
        CaughtInTheMiddle([&] { return std::make_unique<LongRun>(master, digest); });
    ASSERT_TRUE(caught != nullptr) << what << ": the run ended before the signal";
    LongRun& run = *caught;
    kill(run.child->pid(), number);
    run.Resume();
    EXPECT_EQ(run.child->Wait(30), 128 + number) << what;
    // The input is the master's link still, its bytes never written.
    struct stat now = {};
    EXPECT_EQ(stat((run.dir / "big.bas").c_str(), &now), 0) << what;
    EXPECT_EQ(now.st_ino, before.st_ino) << what;
    EXPECT_EQ(now.st_size, before.st_size) << what;
    EXPECT_EQ(now.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << what;
    EXPECT_EQ(now.st_mtim.tv_sec, before.st_mtim.tv_sec) << what;
    EXPECT_EQ(Names(run.dir.path()), std::vector<std::string>{"big.bas"}) << what;
    const termios after = run.child->Modes();
    EXPECT_NE(after.c_lflag & ECHO, 0u) << what;
    EXPECT_NE(after.c_cc[VQUIT], _POSIX_VDISABLE) << what;
  }
}

TEST(Signals, BreakKeysAndSigintHaveNoEffect) {
  const auto caught = CaughtInTheMiddle([] { return std::make_unique<LongRun>(); });
  ASSERT_TRUE(caught != nullptr) << "the run ended before the keys";
  LongRun& run = *caught;
  run.child->Type("\x03\x1c\x1a");  // Ctrl-C, Ctrl-\, Ctrl-Z
  kill(run.child->pid(), SIGINT);
  kill(run.child->pid(), SIGQUIT);
  run.Resume();
  EXPECT_EQ(run.child->Wait(60), 0) << "the keys or signals ended the run";
  EXPECT_EQ(FileDigest(run.dir / "big.bak"), run.digest);
  WriteRepeated(run.dir / "expected", kBlockFiltered, kBlocks * kBlockFiltered.size());
  EXPECT_EQ(FileDigest(run.dir / "big.bas"), FileDigest(run.dir / "expected"));
  EXPECT_FALSE(Exists(run.dir / "temp.dat"));
  const termios after = run.child->Modes();
  EXPECT_NE(after.c_lflag & ECHO, 0u);
  EXPECT_NE(after.c_lflag & ISIG, 0u);
}

TEST(Signals, AnEndingSignalIgnoredFromTheStartStaysIgnored) {
  // As under nohup: the run goes on through SIGHUP and completes.
  TempDir dir;
  WriteRepeated(dir / "big.bas", kBlock, (64 << 20) / kBlock.size() * kBlock.size());
  const uint64_t digest = FileDigest(dir / "big.bas");
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    ResetSignalsForChild();
    signal(SIGHUP, SIG_IGN);
    if (chdir(dir.path().c_str()) == 0) ExecKlovet({"big.bas"});
    _exit(127);
  }
  for (int ms = 0; ms < 30000 && SizeOf(dir / "temp.dat") <= 0; ++ms)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  kill(child, SIGHUP);
  EXPECT_EQ(WaitFor(child, 60), 0);
  EXPECT_EQ(FileDigest(dir / "big.bak"), digest);
  EXPECT_FALSE(Exists(dir / "temp.dat"));
}

// A Ctrl-C, typed or sent, during one file's run of a batch: that file is
// finished, the batch stops before the next and the process ends as by
// SIGINT (130); during the last file it changes nothing.
TEST(Signals, CtrlCStopsABatchAfterTheFileItCameIn) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // big.bas is the long run
    bool typed;                      // Ctrl-C at the terminal, else kill(SIGINT)
    int status;
    std::vector<std::string> stripped;  // the small files stripped
  };
  const Case cases[] = {
      {"typed, first of three", {"big.bas", "b.bas", "c.bas"}, true, 130, {}},
      {"sent, first of three", {"big.bas", "b.bas", "c.bas"}, false, 130, {}},
      {"sent, second of three", {"a.bas", "big.bas", "c.bas"}, false, 130, {"a.bas"}},
      {"typed, last of two", {"a.bas", "big.bas"}, true, 0, {"a.bas"}},
      {"sent, the only one", {"big.bas"}, false, 0, {}},
  };
  for (const Case& c : cases) {
    const auto caught = CaughtInTheMiddle([&] { return std::make_unique<LongRun>(c.files); });
    ASSERT_TRUE(caught != nullptr) << c.what << ": the run ended before the Ctrl-C";
    LongRun& run = *caught;
    if (c.typed)
      run.child->Type("\x03");
    else
      kill(run.child->pid(), SIGINT);
    run.Resume();
    EXPECT_EQ(run.child->Wait(60), c.status) << c.what;
    // The file the Ctrl-C came in is finished whole.
    EXPECT_EQ(FileDigest(run.dir / "big.bak"), run.digest) << c.what;
    EXPECT_EQ(SizeOf(run.dir / "big.bas"), kBlocks * int64_t(kBlockFiltered.size())) << c.what;
    EXPECT_FALSE(Exists(run.dir / "temp.dat")) << c.what;
    for (const std::string& file : c.files) {
      if (file == "big.bas") continue;
      const bool stripped =
          std::find(c.stripped.begin(), c.stripped.end(), file) != c.stripped.end();
      EXPECT_EQ(ReadFile(run.dir / file), stripped ? "10 PRINT 1\r\n" : kSmall)
          << c.what << " " << file;
      EXPECT_EQ(Exists(run.dir / (file.substr(0, 2) + "bak")), stripped) << c.what << " " << file;
    }
    const termios after = run.child->Modes();
    EXPECT_NE(after.c_lflag & ECHO, 0u) << c.what;
    EXPECT_NE(after.c_lflag & ISIG, 0u) << c.what;
  }
}

// What an interactive shell with job control on a terminal of its own shows
// for the commands typed, up to the line "DONE" (or 30 seconds).
std::string InteractiveShell(const std::string& directory, const std::string& commands) {
  winsize size = {};
  size.ws_row = 25;
  size.ws_col = 200;
  int master = -1;
  const pid_t shell = forkpty(&master, nullptr, nullptr, &size);
  if (shell == 0) {
    ResetSignalsForChild();
    setenv("PS1", "$ ", 1);
    if (chdir(directory.c_str()) == 0)
      execlp("bash", "bash", "--norc", "--noprofile", "-i", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (shell < 0) return "";
  const std::string typed = commands + "; echo DO''NE\n";
  if (write(master, typed.data(), typed.size()) < 0) return "";
  std::string shown;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (shown.find("DONE") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd ready = {master, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    shown.append(buffer, static_cast<size_t>(got));
  }
  kill(shell, SIGKILL);
  waitpid(shell, nullptr, 0);
  close(master);
  return shown;
}

TEST(Signals, ABackgroundRunNeverStopsAtTheKeyPrompt) {
  // A failure report in a job in the background: no key prompt (it would
  // stop the job for the terminal), the job ends by itself with status 1.
  for (const char* options : {"", "-q "}) {
    TempDir dir;
    mkdir((dir / "dir.bas").c_str(), 0755);
    const std::string shown =
        InteractiveShell(dir.path(), std::string(KLOVET_BINARY) + " " + options +
                                         "dir.bas & wait $!; echo \"status=$?\"; jobs");
    EXPECT_NE(shown.find("Path/File access error"), std::string::npos) << options << shown;
    EXPECT_NE(shown.find("status=1"), std::string::npos) << options << shown;
    EXPECT_EQ(shown.find("Hit any key"), std::string::npos) << options << shown;
    EXPECT_EQ(shown.find("Stopped"), std::string::npos) << options << shown;
  }
}

TEST(Signals, ReportToAClosedStandardOutput) {
  // A second run on the same file: the backup exists, the report must be
  // written to a pipe whose reader is gone.
  TempDir dir;
  const std::string text = OwnedBasic("PIPE", 30);
  WriteFile(dir / "prog.bas", text);
  WriteFile(dir / "prog.bak", "earlier backup");
  const BoundedResult result = RunBounded({dir.path(), {"prog.bas"}, 20, true});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.status, 1);  // not killed by SIGPIPE
  EXPECT_EQ(ReadFile(dir / "prog.bas"), text);
  EXPECT_EQ(ReadFile(dir / "prog.bak"), "earlier backup");
  EXPECT_FALSE(Exists(dir / "temp.dat"));
}

}  // namespace
}  // namespace testing_support
