// The built klovet with --stdout, --check and --no-backup: each command line
// with its exit status, both streams byte for byte, and the directory before
// and after, down to the inode and modification time of every file that must
// stay untouched.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "strip/options.h"
#include "support/fault_pty.h"
#include "support/fault_run.h"
#include "support/klovet_run.h"
#include "support/temp_dir.h"

namespace {

using testing_support::BoundedRun;
using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::ReportText;
using testing_support::RunBounded;
using testing_support::Shell;
using testing_support::TempDir;
using testing_support::WriteFile;

const std::string kInput = "A = 1 ' one\r\n ' two\r\nPRINT A\r\n";
const std::string kFiltered = "A = 1\r\nPRINT A\r\n";
// Only --all finds comments here.
const std::string kAllInput = "'head\r\nX = 1 'c\r\nPRINT X\r\n";
const std::string kAllFiltered = "X = 1\r\nPRINT X\r\n";
// Text after the end-of-file mark: the lines before it are filtered first.
const std::string kPastEnd = "PRINT 1 ' x\r\n\x1aX";
const std::string kBeforeEnd = "PRINT 1\r\n";

// Every case starts in a directory of these files. c.bas cannot be stripped
// in place, as its backup name is taken; s.bas is stripped already.
const std::map<std::string, std::string> kFixture = {
    {"a.bas", kInput}, {"s.bas", kFiltered}, {"all.bas", kAllInput}, {"z.bas", kPastEnd},
    {"c.bas", kInput}, {"c.bak", "old"},     {"-", kInput},
};

const std::string kUsage = strip::UsageText();
const std::string kGone = "<gone>";
// -v's lines for a.bas (or standard input with its bytes) and for s.bas.
const std::string kCountsA =
    ": 1 comment line dropped, 1 comment cut, 14 of 30 bytes removed (46 %)\n";
const std::string kCountsS =
    "klovet: s.bas: 0 comment lines dropped, 0 comments cut, 0 of 16 bytes removed (0 %)\n";

struct DeliveryCase {
  std::vector<std::string> arguments;
  std::string input;  // piped to standard input
  int status;
  std::string output;  // standard output; with report, the report's text
  std::string errors;
  std::map<std::string, std::string> changed;  // name: new bytes, or kGone
  bool report = false;
};

const std::string kStdinOnlyWithC = "klovet: '-' (standard input) can be stripped only with -c\n";

std::string Conflict(const char* first, const char* second) {
  return std::string("klovet: options '--") + first + "' and '--" + second +
         "' cannot be combined\n" + kUsage;
}

const DeliveryCase kCases[] = {
    // --stdout: every file's text in order, nothing on disk changes.
    {{"-c", "a.bas", "s.bas"}, "", 0, kFiltered + kFiltered, "", {}},
    {{"--stdout", "s.bas", "nope.bas", "z.bas", "a.bas"},
     "",
     1,
     kFiltered + kBeforeEnd + kFiltered,
     "klovet: nope.bas: File Not Found\nklovet: z.bas: Input past end of file (a Ctrl-Z in line "
     "2)\n",
     {}},
    {{"-c", "-"}, kInput, 0, kFiltered, "", {}},
    {{"-c", "a.bas", "-", "all.bas"}, kAllInput, 0, kFiltered + kAllInput + kAllInput, "", {}},
    {{"-ca", "-", "all.bas"}, kAllInput, 0, kAllFiltered + kAllFiltered, "", {}},
    {{"-c", "--", "-"}, "", 0, kFiltered, "", {}},
    {{"-c", "-q", "c.bas"}, "", 0, kFiltered, "", {}},
    {{"-c", "   "}, "", 2, "", kUsage, {}},
    // --check: the names of the files that would change.
    {{"--check", "a.bas", "s.bas", "all.bas", "c.bas"}, "", 1, "a.bas\nc.bas\n", "", {}},
    {{"--check", "s.bas", "all.bas"}, "", 0, "", "", {}},
    {{"--check", "--all", "s.bas", "all.bas"}, "", 1, "all.bas\n", "", {}},
    {{"--check", "nope.bas", "s.bas"}, "", 2, "", "klovet: nope.bas: File Not Found\n", {}},
    {{"--check", "z.bas", "s.bas"},
     "",
     2,
     "",
     "klovet: z.bas: Input past end of file (a Ctrl-Z in line 2)\n",
     {}},
    {{"--check", "--", "-"}, "", 1, "-\n", "", {}},
    // --no-backup: in place, no backup; a file left as it is stays untouched.
    {{"--no-backup", "a.bas", "s.bas"}, "", 0, "", "", {{"a.bas", kFiltered}}},
    {{"--no-backup", "-q", "c.bas", "all.bas"}, "", 0, "", "", {{"c.bas", kFiltered}}},
    {{"--no-backup", "-a", "all.bas"}, "", 0, "", "", {{"all.bas", kAllFiltered}}},
    {{"--no-backup", "z.bas"},
     "",
     1,
     "Input past end of file",
     "klovet: z.bas: Input past end of file (a Ctrl-Z in line 2)\n",
     {},
     true},
    {{"c.bas"},
     "",
     1,
     "File already exists",
     "klovet: c.bas: File already exists (c.bak exists)\n",
     {},
     true},
    // -v: the same counts however the text is delivered; a failure keeps its
    // line, and --check counts the unchanged files as well.
    {{"-cv", "a.bas", "s.bas", "nope.bas", "-"},
     kInput,
     1,
     kFiltered + kFiltered + kFiltered,
     "klovet: a.bas" + kCountsA + kCountsS + "klovet: nope.bas: File Not Found\nklovet: -" +
         kCountsA,
     {}},
    {{"--check", "-v", "a.bas", "s.bas", "z.bas"},
     "",
     2,
     "a.bas\n",
     "klovet: a.bas" + kCountsA + kCountsS +
         "klovet: z.bas: Input past end of file (a Ctrl-Z in line 2)\n",
     {}},
    {{"--check", "--verbose", "s.bas"}, "", 0, "", kCountsS, {}},
    {{"--no-backup", "-qv", "a.bas", "s.bas"},
     "",
     0,
     "",
     "klovet: a.bas" + kCountsA + kCountsS,
     {{"a.bas", kFiltered}}},
    // Contradictions and a standard input that only --stdout reads.
    {{"-c", "--check", "a.bas"}, "", 2, "", Conflict("stdout", "check"), {}},
    {{"a.bas", "--no-backup", "-c"}, "", 2, "", Conflict("no-backup", "stdout"), {}},
    {{"--check", "--no-backup", "a.bas"}, "", 2, "", Conflict("check", "no-backup"), {}},
    {{"--check", "-"}, kInput, 2, "", kStdinOnlyWithC + kUsage, {}},
    {{"--no-backup", "-", "a.bas"}, kInput, 2, "", kStdinOnlyWithC + kUsage, {}},
};

struct Entry {
  std::string bytes;
  ino_t inode;
  timespec modified;
};

std::map<std::string, Entry> Listing(const std::string& directory) {
  std::map<std::string, Entry> entries;
  for (const auto& item : std::filesystem::directory_iterator(directory)) {
    struct stat info;
    const std::string path = item.path().string();
    if (lstat(path.c_str(), &info) != 0) continue;
    entries[item.path().filename().string()] = {ReadFile(path), info.st_ino, info.st_mtim};
  }
  return entries;
}

std::string Describe(const std::vector<std::string>& arguments) {
  std::string text = "klovet";
  for (const std::string& argument : arguments) text += " [" + argument + "]";
  return text;
}

TEST(Delivery, EachCommandLineWithItsStreamsAndDirectory) {
  for (const DeliveryCase& c : kCases) {
    const std::string what = Describe(c.arguments);
    TempDir dir;
    for (const auto& [name, bytes] : kFixture) WriteFile(dir / name, bytes);
    const std::map<std::string, Entry> before = Listing(dir.path());
    BoundedRun run{dir.path(), c.arguments};
    run.input_piped = true;
    run.input = c.input;
    const auto result = RunBounded(run);
    EXPECT_EQ(result.status, c.status) << what;
    if (c.report) {
      EXPECT_EQ(ReportText(result.output), c.output) << what << ": " << result.output;
    } else {
      EXPECT_EQ(result.output, c.output) << what;
    }
    EXPECT_EQ(result.errors, c.errors) << what;
    std::map<std::string, Entry> after = Listing(dir.path());
    for (const auto& [name, old] : before) {
      const auto change = c.changed.find(name);
      if (change != c.changed.end() && change->second == kGone) {
        EXPECT_EQ(after.count(name), 0u) << what << " " << name;
        continue;
      }
      ASSERT_EQ(after.count(name), 1u) << what << " " << name;
      const Entry& now = after[name];
      if (change != c.changed.end()) {
        EXPECT_EQ(now.bytes, change->second) << what << " " << name;
        EXPECT_NE(now.inode, old.inode) << what << " " << name;
      } else {
        EXPECT_EQ(now.bytes, old.bytes) << what << " " << name;
        EXPECT_EQ(now.inode, old.inode) << what << " " << name;
        EXPECT_EQ(now.modified.tv_sec, old.modified.tv_sec) << what << " " << name;
        EXPECT_EQ(now.modified.tv_nsec, old.modified.tv_nsec) << what << " " << name;
      }
      after.erase(name);
    }
    // No backup, work file or other new name.
    for (const auto& [name, entry] : after) ADD_FAILURE() << what << ": new file " << name;
  }
}

// A second run with --no-backup finds nothing to strip and leaves the file
// as the first run left it; an unchanged file leaves no work file behind.
TEST(Delivery, NoBackupTwiceLeavesTheSecondRunNothingToDo) {
  TempDir dir;
  WriteFile(dir / "p.bas", kInput);
  ASSERT_EQ(RunBounded({dir.path(), {"--no-backup", "p.bas"}}).status, 0);
  const std::map<std::string, Entry> first = Listing(dir.path());
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first.at("p.bas").bytes, kFiltered);
  const auto second = RunBounded({dir.path(), {"--no-backup", "p.bas"}});
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.output + second.errors, "");
  const std::map<std::string, Entry> after = Listing(dir.path());
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after.at("p.bas").inode, first.at("p.bas").inode);
  EXPECT_EQ(after.at("p.bas").modified.tv_nsec, first.at("p.bas").modified.tv_nsec);
  // The file in place keeps the input's permissions, as with a backup.
  struct stat info;
  ASSERT_EQ(stat((dir / "p.bas").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// --stdout through pipes: a large input piped in comes out as the file's
// own stripped text; into a pipe whose reader has gone, the run ends with
// one line and status 1, not by SIGPIPE.
TEST(Delivery, StdoutFromAPipeAndIntoAClosedPipe) {
  std::string big;
  while (big.size() < 3'000'000) big += kInput + "10 PRINT \"x ' y\" ' z\r\n";
  TempDir dir;
  WriteFile(dir / "big.bas", big);
  BoundedRun piped{dir.path(), {"-c", "-"}};
  piped.input_piped = true;
  piped.input = big;
  const auto from_pipe = RunBounded(piped);
  const auto from_file = RunBounded({dir.path(), {"-c", "big.bas"}});
  EXPECT_EQ(from_pipe.status, 0);
  EXPECT_EQ(from_file.status, 0);
  EXPECT_EQ(from_pipe.errors + from_file.errors, "");
  EXPECT_EQ(from_pipe.output, from_file.output);
  ASSERT_EQ(RunBounded({dir.path(), {"big.bas"}}).status, 0);
  EXPECT_EQ(from_file.output, ReadFile(dir / "big.bas"));

  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-c", "big.bak"}, {"-c", "big.bak", "big.bas", "nope.bas"}}) {
    BoundedRun closed{dir.path(), arguments};
    closed.reader_closed = true;
    const auto result = RunBounded(closed);
    EXPECT_EQ(result.status, 1) << arguments.size();
    EXPECT_EQ(result.errors, "klovet: write error: Broken pipe\n") << arguments.size();
  }  // A full disk and a closed standard output the same.
  const std::pair<const char*, const char*> outputs[] = {{">/dev/full", "No space left on device"},
                                                         {">&-", "Bad file descriptor"}};
  for (const auto& [redirection, text] : outputs) {
    ASSERT_EQ(Shell("cd '" + dir.path() + "' && " + KLOVET_BINARY + " -c big.bak nope.bas " +
                    redirection + " 2>err.txt; echo $? >status.txt"),
              0);
    EXPECT_EQ(ReadFile(dir / "status.txt"), "1\n") << redirection;
    EXPECT_EQ(ReadFile(dir / "err.txt"), std::string("klovet: write error: ") + text + "\n")
        << redirection;
  }
}

// -c reads a terminal as any filter does: the terminal's modes stay as they
// were (echo on, the keys live), Ctrl-D ends the text, Ctrl-C the run.
TEST(Delivery, StdoutFromATerminalLeavesItsModesAlone) {
  TempDir dir;
  for (const bool interrupt : {false, true}) {
    testing_support::PtyChild child(dir.path(), {"-c", "-"});
    ASSERT_TRUE(child.started());
    child.Pump(200);
    const termios during = child.Modes();
    EXPECT_NE(during.c_lflag & ECHO, 0u) << interrupt;
    EXPECT_NE(during.c_lflag & ISIG, 0u) << interrupt;
    EXPECT_NE(during.c_cc[VSUSP], _POSIX_VDISABLE) << interrupt;
    child.Type(interrupt ? "10 PRINT 1 ' x\n\x03" : "10 PRINT 1 ' x\n\x04");
    EXPECT_EQ(child.Wait(10), interrupt ? 128 + SIGINT : 0) << interrupt;
    EXPECT_NE(child.Modes().c_lflag & ECHO, 0u) << interrupt;
  }
}

// -c without FILE reads standard input only when no person would type it:
// from a terminal it is the usage at once, as with gzip -c.
TEST(Delivery, StdoutWithoutFileFromATerminalIsTheUsage) {
  TempDir dir;
  testing_support::PtyChild child(dir.path(), {"-c"});
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.Wait(10), 2);
}

// A tree of sources in CI: --check names the unstripped ones (as typed, with
// their directories) and fails; once they are stripped it passes in silence,
// and neither check changes a byte or a time.
TEST(Delivery, CheckOnAnUnstrippedAndAStrippedTree) {
  TempDir dir;
  std::filesystem::create_directories(dir / "src/sub");
  const std::vector<std::string> files = {"src/a.bas", "src/s.bas", "src/sub/B.BAS",
                                          "src/sub/all.bas"};
  WriteFile(dir / files[0], kInput);
  WriteFile(dir / files[1], kFiltered);
  WriteFile(dir / files[2], kInput + kInput);
  WriteFile(dir / files[3], kAllInput);
  std::vector<std::string> check = {"--check", "-a"};
  check.insert(check.end(), files.begin(), files.end());
  const std::map<std::string, Entry> before = Listing(dir / "src/sub");
  const auto unstripped = RunBounded({dir.path(), check});
  EXPECT_EQ(unstripped.status, 1);
  EXPECT_EQ(unstripped.output, "src/a.bas\nsrc/sub/B.BAS\nsrc/sub/all.bas\n");
  EXPECT_EQ(unstripped.errors, "");
  const std::map<std::string, Entry> after = Listing(dir / "src/sub");
  for (const auto& [name, entry] : before) {
    EXPECT_EQ(after.at(name).inode, entry.inode) << name;
    EXPECT_EQ(after.at(name).modified.tv_nsec, entry.modified.tv_nsec) << name;
  }
  std::vector<std::string> strip = {"--no-backup", "-qa"};
  strip.insert(strip.end(), files.begin(), files.end());
  ASSERT_EQ(RunBounded({dir.path(), strip}).status, 0);
  const auto stripped = RunBounded({dir.path(), check});
  EXPECT_EQ(stripped.status, 0);
  EXPECT_EQ(stripped.output + stripped.errors, "");
  EXPECT_EQ(ReadFile(dir / files[2]), kFiltered + kFiltered);
}

// strace holds the exchange of the names for two seconds; meanwhile another
// file is renamed to the work file's name, or a new save of the input to the
// input's name. Either keeps its bytes under the name it was given, the input
// is never lost, and the run ends with "Path/File access error".
TEST(Delivery, NoBackupSwapGivesWayToAFileRenamedMeanwhile) {
  if (Shell("strace -qq -o /dev/null true 2>/dev/null") != 0) GTEST_SKIP() << "needs strace";
  struct Case {
    const char* renamed_to;
    std::string prog_after;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"temp.dat", kInput, {"out.txt", "prog.bas", "status.txt", "temp.dat"}},
      {"prog.bas", "new save\r\n", {"out.txt", "prog.bas", "status.txt"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "prog.bas", kInput);
    const std::string command = "cd '" + dir.path() +
                                "' && strace -f -qq -o /dev/null -e "
                                "inject=renameat2:delay_enter=2000000:when=1 " +
                                KLOVET_BINARY +
                                " --no-backup prog.bas </dev/null >out.txt; echo $? >status.txt";
    std::thread run([&command] { Shell(command); });
    for (int ms = 0; ms < 10000 && !Exists(dir / "temp.dat"); ++ms)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    WriteFile(dir / "theirs",
              c.renamed_to == std::string("temp.dat") ? "their text\r\n" : "new save\r\n");
    std::rename((dir / "theirs").c_str(), (dir / c.renamed_to).c_str());
    run.join();
    EXPECT_EQ(ReadFile(dir / "status.txt"), "1\n") << c.renamed_to;
    EXPECT_EQ(ReportText(ReadFile(dir / "out.txt")), "Path/File access error") << c.renamed_to;
    EXPECT_EQ(ReadFile(dir / "prog.bas"), c.prog_after) << c.renamed_to;
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(dir.path()))
      names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.names) << c.renamed_to;
    if (Exists(dir / "temp.dat")) {
      EXPECT_EQ(ReadFile(dir / "temp.dat"), "their text\r\n");
    }
  }
}

}  // namespace
