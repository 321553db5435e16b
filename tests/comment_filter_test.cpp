#include "strip/comment_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace strip {
namespace {

constexpr CommentMode kAll = CommentMode::kAll;

struct FilterCase {
  const char* line;
  Verdict verdict;
  const char* written;  // what goes to the work file
  CommentMode mode = CommentMode::kMarked;
};

const FilterCase kFilterCases[] = {
    {"PRINT X", Verdict::kKeep, "PRINT X"},
    {"", Verdict::kKeep, ""},
    {" ' comment", Verdict::kDrop, ""},
    {"    ' indented", Verdict::kDrop, ""},
    {"\t\t ' tabs and a blank", Verdict::kDrop, ""},
    {"              ' blanks of any length", Verdict::kDrop, ""},
    {"123456789 ' nine bytes of code", Verdict::kEmptyComment, "123456789 '"},
    {"1234567890 ' ten", Verdict::kEmptyComment, "1234567890 '"},
    {"X = 1 ' set x", Verdict::kCut, "X = 1"},
    {"10 ' x", Verdict::kEmptyComment, "10 '"},
    {"   1000  ' x", Verdict::kEmptyComment, "   1000  '"},
    {"123456789012 ' twelve digits", Verdict::kEmptyComment, "123456789012 '"},
    {"10\t ' tab after the number", Verdict::kEmptyComment, "10\t '"},
    {"\t20 ' tab before the number", Verdict::kEmptyComment, "\t20 '"},
    {"10 '", Verdict::kKeep, "10 '"},
    {"10 X=1 ' x", Verdict::kCut, "10 X=1"},
    {"10 1 ' two numbers", Verdict::kCut, "10 1"},
    {"1E3 ' not a number", Verdict::kCut, "1E3"},
    {"Start: ' x", Verdict::kCut, "Start:"},
    {"RETURN ' back", Verdict::kCut, "RETURN"},
    {"50 DATA 1, abc ' x", Verdict::kKeep, "50 DATA 1, abc ' x"},
    {"50 data a ' b", Verdict::kKeep, "50 data a ' b"},
    {"  DaTa a ' b", Verdict::kKeep, "  DaTa a ' b"},
    {"50 DATA 1, abc : ' x", Verdict::kCut, "50 DATA 1, abc :"},
    {"X=1: DATA a ' b", Verdict::kKeep, "X=1: DATA a ' b"},
    {"DATA\"a b\",2 ' c", Verdict::kKeep, "DATA\"a b\",2 ' c"},
    {"DATA", Verdict::kKeep, "DATA"},
    {"DATAX = 1 ' a name", Verdict::kCut, "DATAX = 1"},
    {"DataFile$ = \"a\" ' a name", Verdict::kCut, "DataFile$ = \"a\""},
    {"DATA.5 ' a name", Verdict::kCut, "DATA.5"},
    {"Here: DATA a ' b", Verdict::kKeep, "Here: DATA a ' b"},
    {"DATA \"a:b\" ' c", Verdict::kKeep, "DATA \"a:b\" ' c"},
    {"PRINT \"x:\" ' DATA y", Verdict::kCut, "PRINT \"x:\""},
    {"50 DATA a ' b : PRINT 1 ' c", Verdict::kCut, "50 DATA a ' b : PRINT 1"},
    {"50 DATA a ' b : DATA c ' d", Verdict::kKeep, "50 DATA a ' b : DATA c ' d"},
    {"50 DATA a ' b : ' c", Verdict::kCut, "50 DATA a ' b :"},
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
    {"REM it's ' x", Verdict::kCut, "REM it's"},
    // Every apostrophe outside quotes, DATA items and REM starts a comment.
    {"PRINT X", Verdict::kKeep, "PRINT X", kAll},
    {"'column one", Verdict::kDrop, "", kAll},
    {"\t' after a TAB", Verdict::kDrop, "", kAll},
    {"X = 1 'c", Verdict::kCut, "X = 1", kAll},
    {"X = 1 ' c", Verdict::kCut, "X = 1", kAll},
    {"NEXT'c", Verdict::kCut, "NEXT", kAll},
    {"PRINT X\t '", Verdict::kCut, "PRINT X", kAll},
    {"X 'a ' b", Verdict::kCut, "X", kAll},
    {"10'c", Verdict::kEmptyComment, "10 '", kAll},
    {"   1000  'x", Verdict::kEmptyComment, "   1000 '", kAll},
    {"10 '", Verdict::kKeep, "10 '", kAll},
    {"  10 '", Verdict::kKeep, "  10 '", kAll},
    {"10  '", Verdict::kEmptyComment, "10 '", kAll},
    {"10 ' ", Verdict::kEmptyComment, "10 '", kAll},
    {"10'", Verdict::kEmptyComment, "10 '", kAll},
    {"Start: 'x", Verdict::kCut, "Start:", kAll},
    {"'$INCLUDE: 'a.bi'", Verdict::kKeep, "'$INCLUDE: 'a.bi'", kAll},
    {"'  $DYNAMIC", Verdict::kKeep, "'  $DYNAMIC", kAll},
    {"DIM A(9) ' $STATIC", Verdict::kKeep, "DIM A(9) ' $STATIC", kAll},
    {"PRINT \"it's\"", Verdict::kKeep, "PRINT \"it's\"", kAll},
    {"PRINT \"a\" + B$ 'c", Verdict::kCut, "PRINT \"a\" + B$", kAll},
    {"X$ = \"it's\" 'c", Verdict::kCut, "X$ = \"it's\"", kAll},
    {"PRINT \"a'b", Verdict::kKeep, "PRINT \"a'b", kAll},
    {"50 DATA a'b", Verdict::kKeep, "50 DATA a'b", kAll},
    {"DATA a'b : X=1 'c", Verdict::kCut, "DATA a'b : X=1", kAll},
    {"DataFile$ = \"a\" 'c", Verdict::kCut, "DataFile$ = \"a\"", kAll},
    {"REM it's", Verdict::kKeep, "REM it's", kAll},
    {"10 rem it's", Verdict::kKeep, "10 rem it's", kAll},
    {"REM\tit's", Verdict::kKeep, "REM\tit's", kAll},
    {"X=1: REM it's: 'y", Verdict::kKeep, "X=1: REM it's: 'y", kAll},
    {"X=1:REM", Verdict::kKeep, "X=1:REM", kAll},
    {"REMARK it's", Verdict::kCut, "REMARK it", kAll},
    {"X = 1 'REM x", Verdict::kCut, "X = 1", kAll},
    {"PRINT \"REM\": 'c", Verdict::kCut, "PRINT \"REM\":", kAll},
};

// What the work file gets for a line.
std::string Written(const Filtered& filtered) {
  std::string text(filtered.text);
  if (filtered.verdict == Verdict::kEmptyComment) text += kEmptyCommentText;
  return text;
}

TEST(CommentFilter, KeepsCutsOrDrops) {
  for (const FilterCase& c : kFilterCases) {
    const Filtered filtered = FilterLine(c.line, c.mode);
    EXPECT_EQ(filtered.verdict, c.verdict) << c.line;
    EXPECT_EQ(Written(filtered), c.written) << c.line;
    // A second strip changes nothing.
    const std::string again = Written(filtered);
    if (filtered.verdict != Verdict::kDrop) {
      EXPECT_EQ(Written(FilterLine(again, c.mode)), again) << c.line;
    }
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
