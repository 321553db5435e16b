#include "strip/batch_report.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace strip {
namespace {

TEST(BatchReport, GroupsDigitsByThree) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {12345, "12,345"},
      {1234567, "1,234,567"},
      {-1234, "-1,234"},
      {INT64_MAX, "9,223,372,036,854,775,807"},
      {INT64_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(GroupedNumber(value), text) << value;
}

FileOutcome Stripped(int64_t dropped, int64_t cut, int64_t before, int64_t after) {
  FileOutcome outcome;
  outcome.name = "prog.bas";
  outcome.counts = {{dropped, cut}, before, after};
  return outcome;
}

FileOutcome NotStripped(FileResult result, platform::FailureNumber failure) {
  FileOutcome outcome;
  outcome.name = "My Prog.BAS";
  outcome.result = result;
  outcome.failure = failure;
  return outcome;
}

TEST(BatchReport, OneLineForEachFile) {
  const std::pair<FileOutcome, const char*> cases[] = {
      {Stripped(12, 40, 10000, 7655),
       "klovet: prog.bas: 12 comment lines dropped, 40 comments cut, 2,345 of 10,000 bytes "
       "removed (23 %)\n"},
      {Stripped(1, 1, 30, 16),
       "klovet: prog.bas: 1 comment line dropped, 1 comment cut, 14 of 30 bytes removed (46 %)\n"},
      {Stripped(0, 0, 0, 0),
       "klovet: prog.bas: 0 comment lines dropped, 0 comments cut, 0 of 0 bytes removed (0 %)\n"},
      {Stripped(0, 0, 1, 1),
       "klovet: prog.bas: 0 comment lines dropped, 0 comments cut, 0 of 1 byte removed (0 %)\n"},
      {Stripped(3, 0, 9, 0),
       "klovet: prog.bas: 3 comment lines dropped, 0 comments cut, 9 of 9 bytes removed (100 %)\n"},
      {Stripped(40000, 1234, 5'000'000'000, 999),
       "klovet: prog.bas: 40,000 comment lines dropped, 1,234 comments cut, 4,999,999,001 of "
       "5,000,000,000 bytes removed (99 %)\n"},
      // Line ends added to a last line, or an empty comment after a number.
      {Stripped(1, 0, 200, 202),
       "klovet: prog.bas: 1 comment line dropped, 0 comments cut, 2 bytes added to 200 (1 %)\n"},
      {Stripped(0, 0, 7, 8),
       "klovet: prog.bas: 0 comment lines dropped, 0 comments cut, 1 byte added to 7 (14 %)\n"},
      {NotStripped(FileResult::kNotFound, platform::FailureNumber::kNone),
       "klovet: My Prog.BAS: File Not Found\n"},
      {NotStripped(FileResult::kFailed, platform::FailureNumber::kFileAlreadyExists),
       "klovet: My Prog.BAS: File already exists\n"},
      {NotStripped(FileResult::kFailed, platform::FailureNumber::kBadFileMode),
       "klovet: My Prog.BAS: Bad file mode\n"},
  };
  for (const auto& [outcome, line] : cases) EXPECT_EQ(VerboseLine(outcome), line);
  for (const auto& [outcome, line] : cases) {
    if (outcome.result != FileResult::kStripped) {
      EXPECT_EQ(FailureLine(outcome), line);
    }
  }
}

}  // namespace
}  // namespace strip
