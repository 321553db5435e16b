// Signals during a long run on a terminal: SIGTERM and SIGHUP end it with the
// input whole, the work file removed and the terminal's modes back; the break
// keys and SIGINT do nothing; a standard output nobody reads does not hang
// the report.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdint>
#include <functional>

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

// A 200 MB run on a terminal, caught once its work file has a few megabytes.
class LongRun {
 public:
  LongRun() {
    WriteRepeated(dir / "big.bas", kBlock, kBlocks * kBlock.size());
    digest = FileDigest(dir / "big.bas");
    child = std::make_unique<PtyChild>(dir.path(), std::vector<std::string>{"big.bas"});
  }
  // True once the run is in the middle of its work file, stopped there so
  // that it cannot end before the test has acted; Resume lets it go on.
  bool ReachMiddle() {
    for (int ms = 0; ms < 30000 && child->Running(); ++ms) {
      if (SizeOf(dir / "temp.dat") > (4 << 20)) {
        kill(child->pid(), SIGSTOP);
        return child->Running();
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
  };
  for (const Case& c : cases) {
    LongRun run;
    ASSERT_TRUE(run.child->started());
    ASSERT_TRUE(run.ReachMiddle()) << c.what << ": the run ended before the signal";
    const bool hang_up = c.signal == SIGHUP && std::string(c.what) == "terminal hung up";
    if (!hang_up) {
      // The run turned echo and the signal keys off; they must come back.
      const termios during = run.child->Modes();
      EXPECT_EQ(during.c_lflag & (ECHO | ISIG), 0u) << c.what;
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
  }
}

TEST(Signals, BreakKeysAndSigintHaveNoEffect) {
  LongRun run;
  ASSERT_TRUE(run.child->started());
  ASSERT_TRUE(run.ReachMiddle()) << "the run ended before the keys";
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
