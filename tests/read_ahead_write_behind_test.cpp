// Faults of the reads ahead and the writes behind, end to end on a file of
// many buffers: strace makes one of the helper thread's reads (readv) or
// writes (writev) fail, and the run ends with the report that fault gives at
// the filter step, with the input untouched and no work file left; a read
// ahead that fails where the run never asks for its bytes is never reported.
#include <gtest/gtest.h>
#include <sched.h>

#include <string>

#include "support/fs_files.h"
#include "support/temp_dir.h"

namespace testing_support {
namespace {

// The size of the input channel's reads.
constexpr size_t kReadSize = 512 * 1024;
// The filter step's location in a report.
const std::string kFilterStep = " in module KLOVET   at address 1A2F:01D8\r\n";

// The helper thread runs only where the process may use several processors.
bool HaveSeveralProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 1;
}

bool HaveStrace() {
  return Shell("strace -qq -o /dev/null true 2>/dev/null") == 0;
}

// A program of about 5.9 MB: some eleven reads and five full output buffers.
const std::string kProgram = OwnedBasic("MANY", 80000);

// About 800 KB of filtered text: one buffer is written behind, the rest at
// the close.
const std::string kOneBufferOut = OwnedBasic("ONE", 24000);

// The same program with a line too long to hold in its second read buffer.
std::string WithLongLineInSecondBuffer() {
  std::string text = kProgram.substr(0, kProgram.find("\r\n", kReadSize + 1000) + 2);
  text += "10 PRINT \"" + std::string(40000, 'x') + "\"\r\n";
  return text + kProgram;
}

struct IoFault {
  const char* what;
  std::string input;
  const char* inject;  // strace's -e inject= expression
  const char* report;  // the failure's text
};

TEST(ReadAheadWriteBehind, AFaultInALaterBufferEndsTheRunAsItWould) {
  if (!HaveStrace()) GTEST_SKIP() << "needs strace";
  if (!HaveSeveralProcessors()) GTEST_SKIP() << "needs two processors";
  const IoFault faults[] = {
      {"the one buffer written behind: disk full", kOneBufferOut, "writev:error=ENOSPC:when=1",
       "Disk full"},
      {"second buffer written: disk full", kProgram, "writev:error=ENOSPC:when=2", "Disk full"},
      {"third buffer written: device error", kProgram, "writev:error=EIO:when=3",
       "Device I/O error"},
      {"every write from the second buffer on: disk full", kProgram, "writev:error=ENOSPC:when=2+",
       "Disk full"},
      {"fourth piece read: device error", kProgram, "readv:error=EIO:when=3", "Device I/O error"},
      {"every read from the second piece on", kProgram, "readv:error=EIO:when=1+",
       "Device I/O error"},
      {"third piece unreadable, a line too long in the second", WithLongLineInSecondBuffer(),
       "readv:error=EIO:when=2", "Out of string space"},
  };
  for (const IoFault& fault : faults) {
    TempDir dir;
    const std::string run = dir / "run";
    Shell("mkdir '" + run + "'");
    WriteFile(run + "/prog.bas", fault.input);
    const int status =
        Shell("cd '" + run + "' && strace -f -qq -o /dev/null -e inject=" + fault.inject + " " +
              KLOVET_BINARY + " prog.bas </dev/null >'" + dir.path() + "/out.txt' 2>/dev/null");
    EXPECT_EQ(status, 1) << fault.what;
    EXPECT_EQ(ReadFile(dir / "out.txt"), "\r\n" + std::string(fault.report) + kFilterStep)
        << fault.what;
    EXPECT_EQ(Names(run), std::vector<std::string>{"prog.bas"}) << fault.what;
    EXPECT_EQ(ReadFile(run + "/prog.bas"), fault.input) << fault.what;
  }
}

}  // namespace
}  // namespace testing_support
