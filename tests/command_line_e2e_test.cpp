// The built klovet as a Linux command, without a terminal: several files,
// the options, and the plain messages on standard error; each command line
// with its exit status, both streams and the files on disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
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
     Failed("nope.bas", "File Not Found") + Failed("c.bas", "File already exists"),
     {"a.bas", "b.bas"}},
    {{"c.bas", "a.bas", "c.bas"},
     1,
     kExists + kExists,
     Failed("c.bas", "File already exists") + Failed("c.bas", "File already exists"),
     {"a.bas"}},
    {{"Nope.Bas"}, 1, "", Failed("Nope.Bas", "File Not Found"), {}},
    {{"C.BAS"}, 1, kExists, Failed("C.BAS", "File already exists"), {}},
    {{"a.bas", "a.bas"}, 1, kExists, Failed("a.bas", "File already exists"), {"a.bas"}},
    {{"-v", "a.bas", "nope.bas", "c.bas", "b.bas"},
     1,
     kExists,
     Stripped("a.bas") + Failed("nope.bas", "File Not Found") +
         Failed("c.bas", "File already exists") + Stripped("b.bas"),
     {"a.bas", "b.bas"}},
    {{"--verbose", "--", "-"}, 0, "", Stripped("-"), {"-"}},
    {{"-qv", "c.bas"}, 1, kExists, Failed("c.bas", "File already exists"), {}},
    {{"--help"}, 0, strip::HelpText(), "", {}},
    {{"a.bas", "-h"}, 0, strip::HelpText(), "", {}},
    {{"--version"}, 0, strip::VersionText(), "", {}},
    {{"-q", "a.bas"}, 0, "", "", {"a.bas"}},
    {{"a.bas", "--quiet", "nope.bas"}, 1, "", Failed("nope.bas", "File Not Found"), {"a.bas"}},
    {{"--", "-odd.bas"}, 0, "", "", {"-odd.bas"}},
    {{"-odd.bas"}, 2, "", "klovet: invalid option -- 'o'\n" + kUsage, {}},
    {{"a.bas", "--bogus"}, 2, "", "klovet: unrecognized option '--bogus'\n" + kUsage, {}},
    {{"-", "a.bas"}, 2, "", "klovet: unrecognized option '-'\n" + kUsage, {}},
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

}  // namespace
