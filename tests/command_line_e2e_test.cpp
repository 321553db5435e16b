// The built klovet as a Linux command, without a terminal: several files,
// the options, and the plain messages on standard error; each command line
// with its exit status, both streams and the files on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "strip/options.h"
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
  std::string output;  // standard output; for a failure, the report's text
  bool report;
  std::string errors;
  std::vector<std::string> stripped;  // the fixture files that change
};

const std::string kUsage = strip::UsageText();

const CommandCase kCommandCases[] = {
    {{"a.bas", "b.bas"}, 0, "", false, "", {"a.bas", "b.bas"}},
    {{"b.bas", "nope.bas", "c.bas", "a.bas"},
     1,
     "File already exists",
     true,
     "klovet: nope.bas: File Not Found\n",
     {"a.bas", "b.bas"}},
    {{"Nope.Bas"}, 1, "", false, "klovet: Nope.Bas: File Not Found\n", {}},
    {{"a.bas", "a.bas"}, 1, "File already exists", true, "", {"a.bas"}},
    {{"--help"}, 0, strip::HelpText(), false, "", {}},
    {{"a.bas", "-h"}, 0, strip::HelpText(), false, "", {}},
    {{"--version"}, 0, strip::VersionText(), false, "", {}},
    {{"-q", "a.bas"}, 0, "", false, "", {"a.bas"}},
    {{"a.bas", "--quiet", "nope.bas"},
     1,
     "",
     false,
     "klovet: nope.bas: File Not Found\n",
     {"a.bas"}},
    {{"--", "-odd.bas"}, 0, "", false, "", {"-odd.bas"}},
    {{"-odd.bas"}, 2, "", false, "klovet: invalid option -- 'o'\n" + kUsage, {}},
    {{"a.bas", "--bogus"}, 2, "", false, "klovet: unrecognized option '--bogus'\n" + kUsage, {}},
    {{"-", "-q"}, 0, "", false, "", {"-"}},
    {{}, 2, "", false, kUsage, {}},
    {{"   "}, 2, "", false, kUsage, {}},
    {{"-q", "--"}, 2, "", false, kUsage, {}},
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
    if (c.report) {
      EXPECT_EQ(ReportText(result.output), c.output) << what << ": " << result.output;
    } else {
      EXPECT_EQ(result.output, c.output) << what;
    }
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
  }
}

}  // namespace
