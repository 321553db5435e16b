#include "strip/comment_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace strip {
namespace {

struct FilterCase {
  const char* line;
  Verdict verdict;
  const char* written;  // what goes to the work file
};

const FilterCase kFilterCases[] = {
    {"PRINT X", Verdict::kKeep, "PRINT X"},
    {"", Verdict::kKeep, ""},
    {" ' comment", Verdict::kDrop, ""},
    {"    ' indented", Verdict::kDrop, ""},
    {"\t\t ' tabs and a blank", Verdict::kDrop, ""},
    {"123456789 ' nine bytes of code", Verdict::kCut, "123456789"},
    {"1234567890 ' ten", Verdict::kCut, "1234567890"},
    {"           ' ten blanks", Verdict::kCut, "          "},
    {"X = 1 ' set x", Verdict::kCut, "X = 1"},
    {"100 ' start", Verdict::kCut, "100"},
    {"RETURN ' back", Verdict::kCut, "RETURN"},
    {"'column one", Verdict::kKeep, "'column one"},
    {"PRINT X '", Verdict::kKeep, "PRINT X '"},
    {"PRINT X\t' tab before", Verdict::kKeep, "PRINT X\t' tab before"},
    {"PRINT X '\tafter", Verdict::kKeep, "PRINT X '\tafter"},
    {"REM a remark", Verdict::kKeep, "REM a remark"},
    {"PRINT \"a ' b\"", Verdict::kKeep, "PRINT \"a ' b\""},
    {"PRINT \"a ' b\" ' note", Verdict::kCut, "PRINT \"a ' b\""},
    {"PRINT \"x\"; Y ' one ' two", Verdict::kCut, "PRINT \"x\"; Y"},
    {"PRINT A   ' trailing blanks stay", Verdict::kCut, "PRINT A  "},
    {"DIM A(10) ' $DYNAMIC", Verdict::kKeep, "DIM A(10) ' $DYNAMIC"},
    {" ' $INCLUDE: 'qb.bi'", Verdict::kKeep, " ' $INCLUDE: 'qb.bi'"},
    {"X = 1 ' a\nY = 2 ' b", Verdict::kCut, "X = 1"},
};

TEST(CommentFilter, KeepsCutsOrDrops) {
  for (const FilterCase& c : kFilterCases) {
    const Filtered filtered = FilterLine(c.line);
    EXPECT_EQ(filtered.verdict, c.verdict) << c.line;
    EXPECT_EQ(std::string(filtered.text), c.written) << c.line;
  }
}

TEST(CommentFilter, MarkerPositionSkipsQuotedMarkers) {
  EXPECT_EQ(MarkerPos(""), 0u);
  EXPECT_EQ(MarkerPos(" ' x"), 1u);
  EXPECT_EQ(MarkerPos("    ' x"), 4u);
  EXPECT_EQ(MarkerPos("A \"' \" ' x"), 7u);
  EXPECT_EQ(MarkerPos("A \" ' \" ' x"), 8u);
  EXPECT_EQ(MarkerPos("A \" ' unclosed"), 0u);
}

}  // namespace
}  // namespace strip
