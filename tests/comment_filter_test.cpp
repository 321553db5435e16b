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
    {"X = 1 'REM x", Verdict::kCut, "X = 1", kAll},
    {"PRINT \"REM\": 'c", Verdict::kCut, "PRINT \"REM\":", kAll},
};

// A REM statement under --all, and the same line in the default mode.
struct RemCase {
  const char* line;
  Verdict verdict;               // under --all
  const char* written;           // under --all
  const char* marked = nullptr;  // by default: a cut there, else kept whole
};

const RemCase kRemCases[] = {
    // Code part only blanks and TABs: dropped.
    {"REM Written 1989", Verdict::kDrop, ""},
    {"   rem x", Verdict::kDrop, ""},
    {"\tRem x", Verdict::kDrop, ""},
    {"REM", Verdict::kDrop, ""},
    {"REM it's", Verdict::kDrop, ""},
    {"REM*** MAIN ***", Verdict::kDrop, ""},
    {"REM-----it's ' x", Verdict::kDrop, "", "REM-----it's"},
    {"REM:END:IF A>B THEN 10", Verdict::kDrop, ""},
    {"REM\"quoted", Verdict::kDrop, ""},
    {"REM'x", Verdict::kDrop, ""},
    {"REM\xc4\xc4", Verdict::kDrop, ""},
    // Code part only a line number: the number with an empty comment.
    {"10 REM *** MAIN ***", Verdict::kEmptyComment, "10 '"},
    {"10REM x", Verdict::kEmptyComment, "10 '"},
    {"  100\t rem x", Verdict::kEmptyComment, "  100 '"},
    {"40 REM-----GET THE INFO-----", Verdict::kEmptyComment, "40 '"},
    {"10570 REM:END:IF EDCOL>COL THEN X=1", Verdict::kEmptyComment, "10570 '"},
    // After a colon: cut before the REM and the blanks before it.
    {"X = 1: REM count", Verdict::kCut, "X = 1:"},
    {"Start: REM top", Verdict::kCut, "Start:"},
    {"X=1:REM", Verdict::kCut, "X=1:"},
    {"X = 1 :\t rem it's", Verdict::kCut, "X = 1 :"},
    {"10 X=1 : REM note ' more", Verdict::kCut, "10 X=1 :", "10 X=1 : REM note"},
    {"X = 1: REM a ' b", Verdict::kCut, "X = 1:", "X = 1: REM a"},
    {"PRINT \"a\": REM x", Verdict::kCut, "PRINT \"a\":"},
    {"DATA a: REM b", Verdict::kCut, "DATA a:"},
    {"X = 1 'a: REM b", Verdict::kCut, "X = 1"},
    {"X = 1 ' a: REM b", Verdict::kCut, "X = 1", "X = 1"},
    {"X=1: REM it's: 'y", Verdict::kCut, "X=1:"},
    // Not a REM statement: a name, or not where a statement begins.
    {"REMARK it's", Verdict::kCut, "REMARK it"},
    {"REMAIN = 1", Verdict::kKeep, "REMAIN = 1"},
    {"REM$ = \"\"", Verdict::kKeep, "REM$ = \"\""},
    {"REM.X = 1: REM_X = 2: REM% = 3", Verdict::kKeep, "REM.X = 1: REM_X = 2: REM% = 3"},
    {"REM1 = 2: REM! = 1: REM# = 1: REM& = 1", Verdict::kKeep,
     "REM1 = 2: REM! = 1: REM# = 1: REM& = 1"},
    {"IF X THEN REM x", Verdict::kKeep, "IF X THEN REM x"},
    {"IF X THEN PRINT ELSE REM x", Verdict::kKeep, "IF X THEN PRINT ELSE REM x"},
    {"IF X THEN REM it's", Verdict::kCut, "IF X THEN REM it"},
    {"PREM = 1", Verdict::kKeep, "PREM = 1"},
    {"PRINT \"REM x\"", Verdict::kKeep, "PRINT \"REM x\""},
    {"PRINT \"a: REM x\"", Verdict::kKeep, "PRINT \"a: REM x\""},
    {"DATA a, REM b", Verdict::kKeep, "DATA a, REM b"},
    {"DATA \"x:y\" REM b", Verdict::kKeep, "DATA \"x:y\" REM b"},
    {"X: 5 REM x", Verdict::kKeep, "X: 5 REM x"},
    // Metacommands in REM form stay whole.
    {"REM $INCLUDE: 'x.bi'", Verdict::kKeep, "REM $INCLUDE: 'x.bi'"},
    {"REM $DYNAMIC", Verdict::kKeep, "REM $DYNAMIC"},
    {"Rem   $STATIC", Verdict::kKeep, "Rem   $STATIC"},
    {"X = 1: REM $DYNAMIC", Verdict::kKeep, "X = 1: REM $DYNAMIC"},
    {"10 REM $DYNAMIC", Verdict::kKeep, "10 REM $DYNAMIC"},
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

TEST(CommentFilter, AllTakesRemStatementsAndTheDefaultLeavesThem) {
  for (const RemCase& c : kRemCases) {
    const Filtered all = FilterLine(c.line, kAll);
    EXPECT_EQ(all.verdict, c.verdict) << c.line;
    EXPECT_EQ(Written(all), c.written) << c.line;
    if (all.verdict != Verdict::kDrop) {
      const std::string written = Written(all);
      const Filtered again = FilterLine(written, kAll);
      EXPECT_EQ(again.verdict, Verdict::kKeep) << c.line;
      EXPECT_EQ(Written(again), c.written) << c.line;
    }
    const Filtered marked = FilterLine(c.line);
    EXPECT_EQ(marked.verdict, c.marked ? Verdict::kCut : Verdict::kKeep) << c.line;
    EXPECT_EQ(Written(marked), c.marked ? c.marked : c.line) << c.line;
  }
}

TEST(CommentFilter, RemStatementEndsWhereNoNameGoesOn) {
  for (const char* name : {"A", "z", "0", "9", ".", "_", "$", "%", "!", "#", "&"})
    EXPECT_FALSE(IsRemStatement(std::string("REM") + name)) << name;
  for (const char* other : {" ", "\t", "-", "*", ":", "'", "\"", "(", "=", "\x80", "\xff"})
    EXPECT_TRUE(IsRemStatement(std::string("REM") + other)) << other;
  EXPECT_EQ(CommentStartPos("  10 rem x"), 6u);
  EXPECT_EQ(CommentStartPos("X: REM x ' y"), 4u);
  EXPECT_EQ(CommentStartPos("X 'a: REM x"), 3u);
  EXPECT_EQ(CommentStartPos("X: REMARK"), 0u);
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
