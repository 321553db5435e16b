// The built klovet as a Linux command, without a terminal: several files,
// the options, and the plain messages on standard error; each command line
// with its exit status, both streams and the files on disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "host/failure.h"
#include "strip/options.h"
#include "strip/step_locations.h"
#include "support/fault_run.h"
#include "support/klovet_run.h"
#include "support/temp_dir.h"

namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::ReportText;
using testing_support::RunKlovet;
using testing_support::TempDir;
using testing_support::WriteFile;

const std::string kInput = "A = 1 ' one\r\n ' two\r\nPRINT A\r\n";
const std::string kFiltered = "A = 1\r\nPRINT A\r\n";

// Every case starts in a directory with these files; c.bas cannot be
// stripped, because its backup name is taken.
const std::vector<std::string> kFixture = {"a.bas", "b.bas", "-odd.bas", "c.bas", "-"};

// The backup name of a fixture file: up to its last "." then "bak", or ".bak"
// appended.
std::string BackupOf(const std::string& file) {
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? file + ".bak" : file.substr(0, dot + 1) + "bak";
}

struct CommandCase {
  std::vector<std::string> arguments;
  int status;
  std::string output;                 // standard output, byte for byte
  std::string errors;                 // standard error, byte for byte
  std::vector<std::string> stripped;  // the fixture files that change
};

const std::string kUsage = strip::UsageText();
// The report of c.bas, whose backup name is taken, on standard output.
const std::string kExists = platform::FailureReport(
    platform::Failure(platform::FailureNumber::kFileAlreadyExists, strip::kStepRenameInput));
// What --verbose says of a fixture file: 1 of its 3 lines dropped, 1 cut.
std::string Stripped(const std::string& file) {
  return "klovet: " + file +
         ": 1 comment line dropped, 1 comment cut, 14 of 30 bytes removed (46 %)\n";
}
std::string Failed(const std::string& file, const std::string& text) {
  return "klovet: " + file + ": " + text + "\n";
}

const CommandCase kCommandCases[] = {
    {{"a.bas", "b.bas"}, 0, "", "", {"a.bas", "b.bas"}},
    {{"b.bas", "nope.bas", "c.bas", "a.bas"},
     1,
     kExists,
     Failed("nope.bas", "File Not Found") + Failed("c.bas", "File already exists (c.bak exists)"),
     {"a.bas", "b.bas"}},
    {{"c.bas", "a.bas", "c.bas"},
     1,
     kExists + kExists,
     Failed("c.bas", "File already exists (c.bak exists)") +
         Failed("c.bas", "File already exists (c.bak exists)"),
     {"a.bas"}},
    {{"Nope.Bas"}, 1, "", Failed("Nope.Bas", "File Not Found"), {}},
    {{"C.BAS"}, 1, kExists, Failed("C.BAS", "File already exists (c.bak exists)"), {}},
    {{"a.bas", "a.bas"},
     1,
     kExists,
     Failed("a.bas", "File already exists (a.bak exists)"),
     {"a.bas"}},
    {{"-v", "a.bas", "nope.bas", "c.bas", "b.bas"},
     1,
     kExists,
     Stripped("a.bas") + Failed("nope.bas", "File Not Found") +
         Failed("c.bas", "File already exists (c.bak exists)") + Stripped("b.bas"),
     {"a.bas", "b.bas"}},
    {{"--verbose", "--", "-"}, 0, "", Stripped("-"), {"-"}},
    {{"-qv", "c.bas"}, 1, kExists, Failed("c.bas", "File already exists (c.bak exists)"), {}},
    {{"--help"}, 0, strip::HelpText(), "", {}},
    {{"a.bas", "-h"}, 0, strip::HelpText(), "", {}},
    {{"--version"}, 0, strip::VersionText(), "", {}},
    {{"-q", "a.bas"}, 0, "", "", {"a.bas"}},
    {{"a.bas", "--quiet", "nope.bas"}, 1, "", Failed("nope.bas", "File Not Found"), {"a.bas"}},
    {{"--", "-odd.bas"}, 0, "", "", {"-odd.bas"}},
    {{"-odd.bas"}, 2, "", "klovet: invalid option -- 'o'\n" + kUsage, {}},
    {{"a.bas", "--bogus"}, 2, "", "klovet: unrecognized option '--bogus'\n" + kUsage, {}},
    {{"-", "a.bas"},
     2,
     "",
     "klovet: '-' (standard input) can be stripped only with -c\n" + kUsage,
     {}},
    {{"-q", "--", "-"}, 0, "", "", {"-"}},
    {{}, 2, "", kUsage, {}},
    {{"   "}, 2, "", kUsage, {}},
    {{"-q", "--"}, 2, "", kUsage, {}},
    {{"-v"}, 2, "", kUsage, {}},
};

std::string Describe(const std::vector<std::string>& arguments) {
  std::string text = "klovet";
  for (const std::string& argument : arguments) text += " [" + argument + "]";
  return text;
}

TEST(CommandLine, EachCommandLineWithItsStreamsAndFiles) {
  for (const CommandCase& c : kCommandCases) {
    const std::string what = Describe(c.arguments);
    TempDir dir;
    for (const std::string& file : kFixture) WriteFile(dir / file, kInput);
    WriteFile(dir / "c.bak", "old");
    const auto result = RunKlovet(dir.path(), c.arguments);
    EXPECT_EQ(result.status, c.status) << what;
    EXPECT_EQ(result.output, c.output) << what;
    EXPECT_EQ(result.errors, c.errors) << what;
    for (const std::string& file : kFixture) {
      const std::string backup = BackupOf(file);
      const bool stripped =
          std::find(c.stripped.begin(), c.stripped.end(), file) != c.stripped.end();
      EXPECT_EQ(ReadFile(dir / file), stripped ? kFiltered : kInput) << what << " " << file;
      if (file != "c.bas") {
        EXPECT_EQ(Exists(dir / backup), stripped) << what << " " << backup;
      }
    }
    EXPECT_EQ(ReadFile(dir / "c.bak"), "old") << what;
    EXPECT_FALSE(Exists(dir / "temp.dat")) << what;
  }
}

// --help and --version on an output that takes nothing: a full disk is told
// on stderr with 1, a pipe whose reader is gone ends the process with SIGPIPE
// as for any filter.
TEST(CommandLine, AnswersThatCannotBeWritten) {
  struct Case {
    const char* option;
    const char* output_path;  // nullptr: a pipe nobody reads
    int status;
    std::string errors;
  };
  const std::string full = "klovet: write error: No space left on device\n";
  const Case cases[] = {
      {"--help", "/dev/full", 1, full},
      {"--version", "/dev/full", 1, full},
      {"--help", nullptr, 128 + SIGPIPE, ""},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.option) + " > " + (c.output_path ? c.output_path : "|");
    int output[2], errors[2];
    ASSERT_EQ(pipe(output), 0);
    ASSERT_EQ(pipe(errors), 0);
    close(output[0]);
    const pid_t child = fork();
    if (child == 0) {
      testing_support::ResetSignalsForChild();
      const int out = c.output_path != nullptr ? open(c.output_path, O_WRONLY) : output[1];
      dup2(out, STDOUT_FILENO);
      dup2(errors[1], STDERR_FILENO);
      testing_support::ExecKlovet({c.option});
      _exit(127);
    }
    close(output[1]);
    close(errors[1]);
    std::string written;
    char buffer[256];
    for (ssize_t got; (got = read(errors[0], buffer, sizeof buffer)) > 0;)
      written.append(buffer, static_cast<size_t>(got));
    close(errors[0]);
    EXPECT_EQ(testing_support::WaitFor(child, 10), c.status) << what;
    EXPECT_EQ(written, c.errors) << what;
  }
}

// The everyday options and answers, a row each: the files a directory
// starts with ("NAME/" a directory, "NAME@TARGET" a symbolic link), the
// command line, standard input, what the run says, and the files after.
struct EverydayCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> arguments;
  int status;
  std::string output;  // standard output; a failure report is given by its text
  std::string errors;
  std::map<std::string, std::string> after;  // name: bytes, or kGone
  std::string input = {};                    // piped to standard input when not empty
  bool report = false;                       // output is a failure report's text
  bool deny_open = false;                    // the open of "ro" is refused (EACCES)
};

const std::string kGone = "<missing>";
const std::string kTokenized = "\xff\x34\x12";
const std::string kPastMark = "A = 1\r\nB = 2\x1amore text";
const std::string kLongLine = "A\r\nB\r\n" + std::string(40000, 'x') + "\r\n";
const std::string kDiffA =
    "--- a.bas\n+++ a.bas\n@@ -1,3 +1,2 @@\n-A = 1 ' one\r\n- ' two\r\n+A = 1\r\n PRINT A\r\n";
const std::string kDirectoryLine =
    "klovet: src: is a directory (-r strips the BASIC files under it)\n";
// A tree for -r: three BASIC files in any case, a text file, the work file,
// a backup, and a link back to the top that is not followed.
const std::vector<std::pair<std::string, std::string>> kTree = {{"src/", ""},
                                                                {"src/B.BAS", kInput},
                                                                {"src/a.bi", kInput},
                                                                {"src/notes.txt", kInput},
                                                                {"src/C.BAK", kInput},
                                                                {"src/sub/", ""},
                                                                {"src/sub/z.Bm", kInput},
                                                                {"src/sub/up@..", ""}};
// The same with a work file in its top.
std::vector<std::pair<std::string, std::string>> TreeWithWorkFile() {
  std::vector<std::pair<std::string, std::string>> tree = kTree;
  tree.push_back({"src/TEMP.DAT", kInput});
  return tree;
}

const EverydayCase kEverydayCases[] = {
    // A backup suffix: a program and its include file, each with a backup.
    {"-q, two backups would be MENU.BAK",
     {{"MENU.BAS", kInput}, {"MENU.BI", kInput}},
     {"-q", "MENU.BAS", "MENU.BI"},
     1,
     "File already exists",
     "klovet: MENU.BI: File already exists (MENU.BAK exists)\n",
     {{"MENU.BAS", kFiltered}, {"MENU.BI", kInput}, {"MENU.BAK", kInput}},
     "",
     true},
    {"-S .orig",
     {{"MENU.BAS", kInput}, {"MENU.BI", kInput}},
     {"-q", "-S", ".orig", "MENU.BAS", "MENU.BI"},
     0,
     "",
     "",
     {{"MENU.BAS", kFiltered},
      {"MENU.BI", kFiltered},
      {"MENU.BAS.orig", kInput},
      {"MENU.BI.orig", kInput},
      {"MENU.BAK", kGone}}},
    {"--suffix= with the backup there",
     {{"menu.bas", kInput}, {"MENU.BAS.ORIG", "old"}},
     {"-q", "--suffix=.orig", "MENU.BAS"},
     1,
     "File already exists",
     "klovet: MENU.BAS: File already exists (MENU.BAS.ORIG exists)\n",
     {{"menu.bas", kInput}, {"MENU.BAS.ORIG", "old"}},
     "",
     true},
    {"-S with no value",
     {},
     {"-q", "a.bas", "-S"},
     2,
     "",
     "klovet: option requires an argument -- 'S'\n" + kUsage,
     {}},
    // A unified diff of each file that would change, nothing changed.
    {"--diff",
     {{"a.bas", kInput}, {"s.bas", kFiltered}},
     {"--diff", "s.bas", "a.bas"},
     0,
     kDiffA,
     "",
     {{"a.bas", kInput}, {"s.bas", kFiltered}}},
    {"--diff --check",
     {{"a.bas", kInput}},
     {"--diff", "--check", "a.bas"},
     1,
     kDiffA,
     "",
     {{"a.bas", kInput}}},
    {"--check --diff, a file missing",
     {{"a.bas", kInput}},
     {"--check", "--diff", "nope.bas", "a.bas"},
     2,
     kDiffA,
     "klovet: nope.bas: File Not Found\n",
     {}},
    // Directories.
    {"-r",
     kTree,
     {"-qr", "src"},
     0,
     "",
     "",
     {{"src/B.BAS", kFiltered},
      {"src/a.bi", kFiltered},
      {"src/sub/z.Bm", kFiltered},
      {"src/notes.txt", kInput},
      {"src/C.BAK", kInput},
      {"src/B.BAK", kInput},
      {"src/a.bak", kInput},
      {"src/sub/z.bak", kInput}}},
    {"--check -r, in name order",
     TreeWithWorkFile(),
     {"--check", "--recursive", "src"},
     1,
     "src/B.BAS\nsrc/a.bi\nsrc/sub/z.Bm\n",
     "",
     {{"src/B.BAS", kInput}}},
    {"-r -S: an earlier run's backups are no input",
     {{"d/", ""}, {"d/X.BAS", kFiltered}, {"d/X.BAS.bas", kInput}},
     {"--check", "-r", "-S", ".bas", "d"},
     0,
     "",
     "",
     {}},
    {"a directory without -r",
     kTree,
     {"-q", "src"},
     1,
     "Path/File access error",
     kDirectoryLine,
     {{"src/B.BAS", kInput}},
     "",
     true},
    // --check's statuses as cmp's.
    {"--check, nothing to strip", {{"s.bas", kFiltered}}, {"--check", "s.bas"}, 0, "", "", {}},
    {"--check, one would change",
     {{"s.bas", kFiltered}, {"a.bas", kInput}},
     {"--check", "s.bas", "a.bas"},
     1,
     "a.bas\n",
     "",
     {}},
    {"--check, a tokenized file and one that would change",
     {{"a.bas", kInput}, {"tok.bas", kTokenized}},
     {"--check", "tok.bas", "a.bas"},
     2,
     "a.bas\n",
     "klovet: tok.bas: Bad file mode (a tokenized BASIC file)\n",
     {}},
    {"--check, a directory",
     kTree,
     {"--check", "src"},
     2,
     "",
     "klovet: src: Path/File access error (a directory)\n",
     {}},
    // The cause after the DOS text.
    {"the work file in the way",
     {{"t.bas", kInput}, {"temp.dat", "notes"}},
     {"-q", "T.BAS"},
     1,
     "File already exists",
     "klovet: T.BAS: File already exists (temp.dat is in the way)\n",
     {{"t.bas", kInput}, {"temp.dat", "notes"}},
     "",
     true},
    {"the backup there",
     {{"T.BAS", kInput}, {"T.BAK", "old"}},
     {"-q", "T.BAS"},
     1,
     "File already exists",
     "klovet: T.BAS: File already exists (T.BAK exists)\n",
     {{"T.BAS", kInput}},
     "",
     true},
    {"an open refused",
     {{"ro", kInput}},
     {"-q", "ro"},
     1,
     "Path/File access error",
     "klovet: ro: Path/File access error (ro: Permission denied)\n",
     {{"ro", kInput}},
     "",
     true,
     true},
    {"a line too long",
     {{"long.bas", kLongLine}},
     {"-q", "long.bas"},
     1,
     "Out of string space",
     "klovet: long.bas: Out of string space (line 3 is longer than 32,767 bytes)\n",
     {{"long.bas", kLongLine}},
     "",
     true},
    {"text after the end mark",
     {{"z.bas", kPastMark}},
     {"-q", "z.bas"},
     1,
     "Input past end of file",
     "klovet: z.bas: Input past end of file (a Ctrl-Z in line 2)\n",
     {{"z.bas", kPastMark}},
     "",
     true},
    {"a tokenized file",
     {{"tok.bas", kTokenized}},
     {"-q", "tok.bas"},
     1,
     "Bad file mode",
     "klovet: tok.bas: Bad file mode (a tokenized BASIC file)\n",
     {{"tok.bas", kTokenized}},
     "",
     true},
    // Standard input.
    {"-c with no FILE", {}, {"-c"}, 0, kFiltered, "", {}, kInput},
    {"- without -c",
     {},
     {"-q", "-"},
     2,
     "",
     "klovet: '-' (standard input) can be stripped only with -c\n" + kUsage,
     {},
     kInput},
    // DOS wildcards.
    {"*.bas for MENU.BAS",
     {{"MENU.BAS", kInput}, {"b.bas", kInput}, {"c.bi", kInput}},
     {"-q", "*.bas"},
     0,
     "",
     "",
     {{"MENU.BAS", kFiltered}, {"b.bas", kFiltered}, {"c.bi", kInput}}},
    {"?ENU.* in a directory, in byte order",
     {{"d/", ""}, {"d/menu.bi", kInput}, {"d/MENU.BAS", kInput}},
     {"--check", "D/?ENU.*"},
     1,
     "D/MENU.BAS\nD/menu.bi\n",
     "",
     {}},
    {"a name that exists is not expanded",
     {{"*.bas", kInput}, {"b.bas", kInput}},
     {"-q", "*.bas"},
     0,
     "",
     "",
     {{"*.bas", kFiltered}, {"b.bas", kInput}}},
    {"no match", {{"b.bas", kInput}}, {"-q", "*.BI"}, 1, "", "klovet: *.BI: File Not Found\n", {}},
};

// Makes the files of a case in dir.
void MakeFiles(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [name, bytes] : files) {
    const size_t at = name.find('@');
    if (name.back() == '/')
      ASSERT_EQ(mkdir((dir / name).c_str(), 0755), 0) << name;
    else if (at != std::string::npos)
      ASSERT_EQ(symlink(name.substr(at + 1).c_str(), (dir / name.substr(0, at)).c_str()), 0);
    else
      WriteFile(dir / name, bytes);
  }
}

bool HaveStrace() {
  return system("strace -qq -o /dev/null true 2>/dev/null") == 0;
}

TEST(CommandLine, EverydayOptionsAndAnswers) {
  for (const EverydayCase& c : kEverydayCases) {
    if (c.deny_open && !HaveStrace()) continue;
    TempDir dir;
    MakeFiles(dir, c.files);
    testing_support::BoundedRun run{dir.path(), c.arguments};
    run.input_piped = !c.input.empty();
    run.input = c.input;
    // strace takes the path as klovet opens it, relative to its directory.
    if (c.deny_open)
      run.wrapper = {"strace", "-qq", "-o",           "/dev/null", "-P",
                     "ro",     "-e",  "trace=openat", "-e",        "inject=openat:error=EACCES"};
    const testing_support::BoundedResult result = testing_support::RunBounded(run);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(c.report ? ReportText(result.output) : result.output, c.output) << c.what;
    std::string errors = result.errors;
    // strace's own line on how it took the path.
    if (c.deny_open && errors.rfind("strace: ", 0) == 0) errors.erase(0, errors.find('\n') + 1);
    EXPECT_EQ(errors, c.errors) << c.what;
    for (const auto& [name, bytes] : c.after) EXPECT_EQ(ReadFile(dir / name), bytes) << c.what;
    if (c.after.count("temp.dat") == 0) {
      EXPECT_FALSE(Exists(dir / "temp.dat")) << c.what;
    }
  }
}

// --diff applied by patch gives the text of -c, byte for byte, for line ends
// of every kind, a last line without its end, text after an end mark, and
// hunks far apart and close together; GNU diff agrees that nothing is left.
TEST(CommandLine, DiffThatPatchAppliesToTheStrippedText) {
  if (system("patch --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no patch here";
  struct Case {
    const char* what;
    std::string bytes;
    bool marker;  // the diff says "\ No newline at end of file"
  };
  std::string far_apart = "X = 1 ' a\r\n";
  for (int i = 0; i < 12; ++i) far_apart += "PRINT " + std::to_string(i) + "\r\n";
  far_apart += "Y = 2 ' b\r\n' c\r\nPRINT 1 ' d\r\n";
  const Case cases[] = {
      {"CR LF", kInput, false},
      {"LF", "A = 1 ' one\n ' two\nPRINT A\n", false},
      {"no line end at the end", "PRINT A\r\nB = 2 ' two", true},
      {"only the last line end missing", "PRINT A\r\nPRINT B", true},
      {"lone CRs", "A = 1 ' one\rB\rPRINT A\r\n", false},
      {"an end mark and padding", "A = 1 ' one\r\nPRINT A\r\n\x1a\x1a  \r\n", false},
      {"hunks far apart", far_apart, false},
      {"a comment line last", "PRINT A\n' end", true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "p.bas", c.bytes);
    WriteFile(dir / "q.bas", c.bytes);
    const std::string in_dir = "cd '" + dir.path() + "' && ";
    const std::string klovet = std::string("'") + KLOVET_BINARY + "'";
    ASSERT_EQ(system((in_dir + klovet + " --diff p.bas > p.diff").c_str()), 0) << c.what;
    ASSERT_EQ(system((in_dir + klovet + " -c p.bas > p.stripped").c_str()), 0) << c.what;
    EXPECT_EQ(system((in_dir + "patch -s q.bas p.diff > p.said 2>&1").c_str()), 0) << c.what;
    EXPECT_EQ(ReadFile(dir / "p.said"), "") << c.what << ": patch applied it without fuzz";
    EXPECT_EQ(ReadFile(dir / "q.bas"), ReadFile(dir / "p.stripped")) << c.what;
    EXPECT_EQ(ReadFile(dir / "p.bas"), c.bytes) << c.what;
    const std::string diff = ReadFile(dir / "p.diff");
    EXPECT_EQ(diff.find("\\ No newline at end of file\n") != std::string::npos, c.marker)
        << c.what << "\n"
        << diff;
    EXPECT_EQ(system((in_dir + "diff -q q.bas p.stripped > /dev/null").c_str()), 0) << c.what;
  }
  // A diff of both hunks of the file far apart, and GNU diff's own hunk
  // headers for the same change.
  TempDir dir;
  WriteFile(dir / "p.bas", far_apart);
  const std::string in_dir = "cd '" + dir.path() + "' && ";
  ASSERT_EQ(system((in_dir + "'" + KLOVET_BINARY + "' --diff p.bas > p.diff").c_str()), 0);
  ASSERT_EQ(system((in_dir + "'" + KLOVET_BINARY + "' -c p.bas > s.bas").c_str()), 0);
  system((in_dir + "diff -u p.bas s.bas | grep '^@@' > gnu.hunks").c_str());
  system((in_dir + "grep '^@@' p.diff > our.hunks").c_str());
  EXPECT_EQ(ReadFile(dir / "our.hunks"), ReadFile(dir / "gnu.hunks"));
}

}  // namespace
