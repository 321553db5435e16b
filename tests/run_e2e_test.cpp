// The built klovet on real files in fresh directories: bytes on disk, the
// names present, the exit status and the failure report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/klovet_run.h"
#include "support/temp_dir.h"

namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::ReportText;
using testing_support::RunKlovet;
using testing_support::Shell;
using testing_support::TempDir;
using testing_support::WriteFile;

std::set<std::string> Names(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

mode_t Mode(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

struct StripCase {
  const char* what;
  std::string input;
  std::string filtered;
};

const StripCase kStripCases[] = {
    {"kept, cut and dropped lines",
     "10 PRINT \"HI\" ' greet\r\n ' comment\r\n    ' indented\r\nX = 1 ' set x\r\n"
     "'column one\r\nPRINT \"a ' b\"\r\n",
     "10 PRINT \"HI\"\r\nX = 1\r\n'column one\r\nPRINT \"a ' b\"\r\n"},
    {"empty file", "", ""},
    {"Ctrl-Z first", "\x1a\r\n\x1a", ""},
    {"padding after Ctrl-Z", std::string("PRINT 1\r\n\x1a\r\n\x1a\0 \t", 14), "PRINT 1\r\n"},
    {"last line without CR", "PRINT 1\r\nPRINT 2", "PRINT 1\r\nPRINT 2\r\n"},
    {"LF line ends", "A = 1 ' one\n' two\nB = 2\n", "A = 1\n' two\nB = 2\n"},
    {"LF line ends, the last line without one", "A ' x\nB", "A\nB\n"},
    {"mixed line ends", "A ' x\r\nB ' y\nC\rD ' z\n", "A\r\nB\nC\r\nD\n"},
    {"CR line ends", "A\rB\r", "A\r\nB\r\n"},
    {"NUL bytes", std::string("PR\0INT\0 1\r\n", 11), "PRINT 1\r\n"},
    {"empty lines", "\r\n\r\nA\r\n", "\r\n\r\nA\r\n"},
    {"metacommand", "DIM A(9) ' $DYNAMIC\r\n ' $INCLUDE: 'qb.bi'\r\n",
     "DIM A(9) ' $DYNAMIC\r\n ' $INCLUDE: 'qb.bi'\r\n"},
    {"longest line", std::string(32763, 'x') + " ' c\r\n", std::string(32763, 'x') + "\r\n"},
};

TEST(RunEndToEnd, StripsTheFileAndKeepsTheInputAsBackup) {
  for (const StripCase& c : kStripCases) {
    TempDir dir;
    WriteFile(dir / "prog.bas", c.input);
    const auto result = RunKlovet(dir.path(), {"prog.bas"});
    EXPECT_EQ(result.status, 0) << c.what << result.output;
    EXPECT_EQ(result.output, "") << c.what;
    EXPECT_TRUE(ReadFile(dir / "prog.bas") == c.filtered) << c.what;
    EXPECT_TRUE(ReadFile(dir / "prog.bak") == c.input) << c.what;
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"prog.bak", "prog.bas"})) << c.what;
  }
}

// Lines of the diff between two files: removed ("<") and added (">").
struct DiffLines {
  std::vector<std::string> removed, added;
};

DiffLines Diff(const TempDir& dir, const std::string& a, const std::string& b) {
  EXPECT_EQ(Shell("cd " + dir.path() + " && diff " + a + " " + b + " > diff.txt; test $? -le 1"),
            0);
  DiffLines lines;
  std::istringstream diff(ReadFile(dir / "diff.txt"));
  for (std::string line; std::getline(diff, line);) {
    if (line.rfind("< ", 0) == 0) lines.removed.push_back(line.substr(2));
    if (line.rfind("> ", 0) == 0) lines.added.push_back(line.substr(2));
  }
  return lines;
}

// A program with LF line ends, as Unix editors and repositories keep them:
// diff finds only the lines whose comments went changed, the rest byte for
// byte as they were, LF ends included.
TEST(RunEndToEnd, AnLfProgramChangesOnlyInItsCommentLines) {
  std::string program = ReadFile(std::string(KLOVET_SOURCE_DIR) + "/examples/guess.bas");
  std::erase(program, '\r');
  struct ModeCase {
    std::vector<std::string> options;
    size_t dropped, cut;  // the sample's comment lines under each rule
  };
  const ModeCase modes[] = {{{}, 1, 7}, {{"--all"}, 3, 7}};
  for (const ModeCase& mode : modes) {
    TempDir dir;
    WriteFile(dir / "orig.bas", program);
    WriteFile(dir / "prog.bas", program);
    std::vector<std::string> arguments = mode.options;
    arguments.push_back("prog.bas");
    ASSERT_EQ(RunKlovet(dir.path(), arguments).status, 0);
    const std::string stripped = ReadFile(dir / "prog.bas");
    EXPECT_EQ(stripped.find('\r'), std::string::npos);
    const DiffLines diff = Diff(dir, "orig.bas", "prog.bas");
    EXPECT_EQ(diff.removed.size(), mode.dropped + mode.cut) << stripped;
    EXPECT_EQ(diff.added.size(), mode.cut) << stripped;
    for (const std::string& line : diff.removed) EXPECT_NE(line.find('\''), std::string::npos);
    // Each line added is a removed one cut short.
    for (const std::string& line : diff.added)
      EXPECT_TRUE(std::any_of(diff.removed.begin(), diff.removed.end(),
                              [&](const std::string& removed) {
                                return removed.size() > line.size() && removed.rfind(line, 0) == 0;
                              }))
          << line;
  }
}

struct NameCase {
  const char* what;
  std::vector<std::string> files;  // host files made before the run
  std::vector<std::string> arguments;
  std::set<std::string> names_after;  // in the run's directory
};

const NameCase kNameCases[] = {
    {"lower case name", {"prog.bas"}, {"prog.bas"}, {"prog.bas", "prog.bak"}},
    {"mixed case host name", {"Game.BAS"}, {"Game.BAS"}, {"Game.BAS", "game.bak"}},
    {"upper case argument", {"game.bas"}, {"GAME.BAS"}, {"game.bas", "game.bak"}},
    {"no dot", {"prog"}, {"prog"}, {"prog", "prog.bak"}},
    {"two dots", {"prog.v2.bas"}, {"prog.v2.bas"}, {"prog.v2.bas", "prog.v2.bak"}},
    {"a quoted name with a blank",
     {"my prog.bas"},
     {"my prog.bas"},
     {"my prog.bas", "my prog.bak"}},
    {"a CR and a leading blank kept in the name",
     {" c.bas\rzzz"},
     {" c.bas\rzzz"},
     {" c.bas\rzzz", " c.bak"}},
    {"backslashes", {"sub/prog.bas"}, {"SUB\\PROG.BAS"}, {"sub"}},
    {"drive C", {"prog.bas"}, {"c:prog.bas"}, {"prog.bas", "prog.bak"}},
};

TEST(RunEndToEnd, NamesAreMatchedWithoutRegardToCase) {
  for (const NameCase& c : kNameCases) {
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    for (const std::string& file : c.files) WriteFile(dir / file, "X = 1 ' x\r\n");
    const auto result = RunKlovet(dir.path(), c.arguments);
    EXPECT_EQ(result.status, 0) << c.what << result.output;
    std::set<std::string> names = Names(dir.path());
    names.erase("sub");
    std::set<std::string> expected = c.names_after;
    expected.erase("sub");
    EXPECT_EQ(names, expected) << c.what;
    for (const std::string& file : c.files) EXPECT_EQ(ReadFile(dir / file), "X = 1\r\n") << c.what;
  }
}

struct SpellingCase {
  const char* argument;
  const char* stripped;  // the one file of the pair that changes
  const char* backup;
};

// Both a.bas and A.BAS exist: the name as typed wins, then its upper-case
// spelling; the backup of either is a.bak, so a second run of the other stops.
const SpellingCase kSpellingCases[] = {
    {"a.bas", "a.bas", "a.bak"},
    {"A.BAS", "A.BAS", "a.bak"},
    {"A.bas", "A.BAS", "a.bak"},
    {"sub/../a.bas", "a.bas", "a.bak"},
};

TEST(RunEndToEnd, TheSpellingAsTypedWins) {
  const std::string input = "X = 1 ' x\r\n";
  for (const SpellingCase& c : kSpellingCases) {
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    WriteFile(dir / "a.bas", input);
    WriteFile(dir / "A.BAS", input);
    const auto result = RunKlovet(dir.path(), {c.argument});
    EXPECT_EQ(result.status, 0) << c.argument << result.output;
    const std::string other = std::string(c.stripped) == "a.bas" ? "A.BAS" : "a.bas";
    EXPECT_EQ(ReadFile(dir / c.stripped), "X = 1\r\n") << c.argument;
    EXPECT_EQ(ReadFile(dir / other), input) << c.argument;
    EXPECT_EQ(ReadFile(dir / c.backup), input) << c.argument;
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"a.bas", "A.BAS", c.backup, "sub"}))
        << c.argument;
    const auto again = RunKlovet(dir.path(), {other});
    EXPECT_EQ(ReportText(again.output), "File already exists") << c.argument;
    EXPECT_EQ(ReadFile(dir / other), input) << c.argument;
  }
}

TEST(RunEndToEnd, InputInAnotherDirectoryKeepsBothFilesThere) {
  TempDir dir;
  std::filesystem::create_directories(dir / "src");
  std::filesystem::create_directories(dir / "work");
  WriteFile(dir / "src/prog.bas", " ' gone\r\nPRINT\r\n");
  const auto result = RunKlovet(dir / "work", {"../SRC/PROG.BAS"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(ReadFile(dir / "src/prog.bas"), "PRINT\r\n");
  EXPECT_EQ(ReadFile(dir / "src/prog.bak"), " ' gone\r\nPRINT\r\n");
  EXPECT_TRUE(Names(dir / "work").empty());
}

TEST(RunEndToEnd, FilteredFileGetsTheInputsPermissions) {
  TempDir dir;
  WriteFile(dir / "prog.bas", "A ' x\r\n");
  chmod((dir / "prog.bas").c_str(), 0640);
  ASSERT_EQ(RunKlovet(dir.path(), {"prog.bas"}).status, 0);
  EXPECT_EQ(Mode(dir / "prog.bas"), 0640u);
  EXPECT_EQ(Mode(dir / "prog.bak"), 0640u);
}

TEST(RunEndToEnd, UsageAndMissingFile) {
  TempDir dir;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"   "}}) {
    const auto result = RunKlovet(dir.path(), arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(Names(dir.path()).empty());
  }
  for (const char* missing : {"nothere.bas", "Q:\\PROG.BAS", "NO\\SUCH.BAS"}) {
    const auto result = RunKlovet(dir.path(), {missing});
    EXPECT_EQ(result.status, 1) << missing;
    EXPECT_EQ(result.output, "") << missing;
    EXPECT_TRUE(Names(dir.path()).empty()) << missing;
  }
}

// A failure case: what to make, what to pass, the report's text, and what
// else must hold afterwards (the input is always checked unchanged).
struct FailureCase {
  const char* what;
  std::function<void(const TempDir&)> prepare;
  std::vector<std::string> arguments;
  const char* report;
  std::function<void(const TempDir&)> check;
};

const std::string kInput = "A = 1 ' one\r\n ' two\r\nPRINT A\r\n";
const std::string kFiltered = "A = 1\r\nPRINT A\r\n";

void NoCheck(const TempDir&) {}

const FailureCase kFailureCases[] = {
    {"second run: backup exists",
     [](const TempDir& d) { WriteFile(d / "prog.bak", "old"); },
     {"prog.bas"},
     "File already exists",
     [](const TempDir& d) {
       EXPECT_EQ(ReadFile(d / "prog.bak"), "old");
       EXPECT_FALSE(Exists(d / "temp.dat"));
     }},
    {"backup exists in other case",
     [](const TempDir& d) { WriteFile(d / "PROG.Bak", "old"); },
     {"prog.bas"},
     "File already exists",
     [](const TempDir& d) { EXPECT_EQ(ReadFile(d / "PROG.Bak"), "old"); }},
    {"input is the work file",
     [](const TempDir& d) { WriteFile(d / "temp.dat", kInput); },
     {"temp.dat"},
     "File already open",
     [](const TempDir& d) { EXPECT_EQ(ReadFile(d / "temp.dat"), kInput); }},
    {"input is a directory",
     [](const TempDir& d) { mkdir((d / "dir.bas").c_str(), 0755); },
     {"dir.bas"},
     "Path/File access error",
     NoCheck},
    {"read-only work file",
     [](const TempDir& d) {
       WriteFile(d / "temp.dat", "keep");
       chmod((d / "temp.dat").c_str(), 0444);
     },
     {"prog.bas"},
     "File already exists",
     [](const TempDir& d) { EXPECT_EQ(ReadFile(d / "temp.dat"), "keep"); }},
    {"work file is a directory",
     [](const TempDir& d) { mkdir((d / "TEMP.DAT").c_str(), 0755); },
     {"prog.bas"},
     "File already exists",
     NoCheck},
    {"work file is a symbolic link",
     [](const TempDir& d) {
       WriteFile(d / "target", "keep");
       symlink("target", (d / "temp.dat").c_str());
     },
     {"prog.bas"},
     "File already exists",
     [](const TempDir& d) { EXPECT_EQ(ReadFile(d / "target"), "keep"); }},
    {"line too long",
     [](const TempDir& d) {
       WriteFile(d / "long.bas", "FIRST\r\n" + std::string(40000, 'x') + "\r\nLAST\r\n");
     },
     {"long.bas"},
     "Out of string space",
     [](const TempDir& d) {
       EXPECT_EQ(ReadFile(d / "long.bas"), "FIRST\r\n" + std::string(40000, 'x') + "\r\nLAST\r\n");
       EXPECT_FALSE(Exists(d / "temp.dat"));
     }},
    {"floppy drive",
     NoCheck,
     {"A:PROG.BAS"},
     "Disk not ready",
     [](const TempDir& d) { EXPECT_FALSE(Exists(d / "temp.dat")); }},
    {"name too long: not found", NoCheck, {std::string(300, 'P') + ".BAS"}, "", NoCheck},
};

TEST(RunEndToEnd, FailuresLeaveTheInputUnchanged) {
  for (const FailureCase& c : kFailureCases) {
    TempDir dir;
    WriteFile(dir / "prog.bas", kInput);
    c.prepare(dir);
    const auto result = RunKlovet(dir.path(), c.arguments);
    EXPECT_EQ(result.status, 1) << c.what;
    if (*c.report != '\0') {
      EXPECT_EQ(ReportText(result.output), c.report) << c.what << ": " << result.output;
    }
    EXPECT_EQ(ReadFile(dir / "prog.bas"), kInput) << c.what;
    c.check(dir);
  }
}

TEST(RunEndToEnd, AnExistingBackupStopsTheRunBeforeTheInputIsRead) {
  // A second run on the same file: "File already exists" at once, with the
  // input's access time as it was (relatime would move an old one on a read)
  // and no work file made.
  TempDir dir;
  WriteFile(dir / "prog.bas", kInput);
  WriteFile(dir / "prog.bak", "older\r\n");
  const timespec times[2] = {{978307200, 0}, {0, UTIME_OMIT}};  // accessed 2001-01-01
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "prog.bas").c_str(), times, 0), 0);
  const auto result = RunKlovet(dir.path(), {"prog.bas"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ReportText(result.output), "File already exists") << result.output;
  struct stat after = {};
  ASSERT_EQ(stat((dir / "prog.bas").c_str(), &after), 0);
  EXPECT_EQ(after.st_atim.tv_sec, 978307200);
  EXPECT_EQ(ReadFile(dir / "prog.bak"), "older\r\n");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"prog.bak", "prog.bas"}));
}

TEST(RunEndToEnd, LockedInputAndBusyWorkFile) {
  TempDir dir;
  WriteFile(dir / "prog.bas", kInput);
  const int input = open((dir / "prog.bas").c_str(), O_RDWR);
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(input, F_SETLK, &lock), 0);
  auto result = RunKlovet(dir.path(), {"prog.bas"});
  EXPECT_EQ(ReportText(result.output), "Permission denied");
  close(input);

  WriteFile(dir / "temp.dat", "another run's text");
  const int work = open((dir / "temp.dat").c_str(), O_RDONLY);
  ASSERT_EQ(flock(work, LOCK_EX), 0);
  result = RunKlovet(dir.path(), {"prog.bas"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ReportText(result.output), "Permission denied");
  EXPECT_EQ(ReadFile(dir / "temp.dat"), "another run's text");
  EXPECT_EQ(ReadFile(dir / "prog.bas"), kInput);
  close(work);
}

TEST(RunEndToEnd, NoFreeHandleForTheWorkFile) {
  // The two free descriptors go to the input's directory and the input.
  TempDir dir;
  WriteFile(dir / "prog.bas", kInput);
  const auto result = RunKlovet(dir.path(), {"prog.bas"}, 2);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ReportText(result.output), "Too many files");
  EXPECT_EQ(ReadFile(dir / "prog.bas"), kInput);
  EXPECT_FALSE(Exists(dir / "temp.dat"));
}

}  // namespace
