// Programs saved in one of DOS BASIC's binary formats are refused before
// anything is written; text is filtered whatever its first byte.
#include "strip/saved_format.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fs_files.h"
#include "support/klovet_run.h"
#include "support/temp_dir.h"

namespace testing_support {
namespace {

using strip::SavedFormat;

struct Input {
  const char* what;
  std::string bytes;
  std::string filtered;  // "" with a report: refused
  const char* report;    // "" for a run that completes
};

const Input kInputs[] = {
    {"tokenized", std::string("\xFF\x83\x12\n\0\x91 \"HI\"\0\0\0\x1a", 14), "", "Bad file mode"},
    {"protected", std::string("\xFE\x12\x34\x56\0\0", 6), "", "Bad file mode"},
    {"a memory image", std::string("\xFD\0\xB8\0\0\x10\0", 7), "", "Bad file mode"},
    {"QuickBASIC binary", std::string("\xFC\0\x01\0\0\0", 6), "", "Bad file mode"},
    {"tokenized, one byte", "\xFF", "", "Bad file mode"},
    {"text beginning with a digit", "10 PRINT 1 ' one\r\n", "10 PRINT 1\r\n", ""},
    {"text beginning with a letter", "PRINT 1 ' one\r\n", "PRINT 1\r\n", ""},
    {"text beginning with a byte above 7Fh", "\xC9\xCD ' box\r\nPRINT\r\n", "\xC9\xCD\r\nPRINT\r\n",
     ""},
    {"text with a NUL inside", std::string("PRINT\0 1 ' one\r\n", 16), "PRINT 1\r\n", ""},
};

TEST(SavedFormat, BinaryFormatsAreRefusedAndNothingChanges) {
  for (const Input& c : kInputs) {
    TempDir dir;
    WriteFile(dir / "prog.bas", c.bytes);
    const auto before = Snapshot(dir.path());
    const KlovetResult result = RunKlovet(dir.path(), {"prog.bas"});
    if (*c.report == '\0') {
      EXPECT_EQ(result.status, 0) << c.what << result.output;
      EXPECT_TRUE(ReadFile(dir / "prog.bas") == c.filtered) << c.what;
      EXPECT_TRUE(ReadFile(dir / "prog.bak") == c.bytes) << c.what;
      continue;
    }
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(ReportText(result.output), c.report) << c.what << ": " << result.output;
    EXPECT_NE(result.output.find("at address 1A2F:0112"), std::string::npos) << result.output;
    EXPECT_EQ(Snapshot(dir.path()), before) << c.what;
  }
}

TEST(SavedFormat, ToldByTheFirstByte) {
  EXPECT_EQ(strip::SavedFormatOf(""), SavedFormat::kText);
  EXPECT_EQ(strip::SavedFormatOf("\xFF\x83"), SavedFormat::kTokenized);
  EXPECT_EQ(strip::SavedFormatOf("\xFE"), SavedFormat::kProtected);
  EXPECT_EQ(strip::SavedFormatOf("\xFD\0"), SavedFormat::kMemoryImage);
  EXPECT_EQ(strip::SavedFormatOf("\xFC\0\x01"), SavedFormat::kFastLoad);
  EXPECT_EQ(strip::SavedFormatOf("\xFB"), SavedFormat::kText);
  EXPECT_EQ(strip::SavedFormatOf("A\xFF"), SavedFormat::kText);
}

}  // namespace
}  // namespace testing_support
