// Line-numbered programs run in a real GW-BASIC-compatible interpreter
// (pcbasic) before and after klovet strips them: what they print must not
// change, and neither may the lines that jumps and DATA reads rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/fs_files.h"
#include "support/klovet_run.h"
#include "support/pcbasic_run.h"
#include "support/temp_dir.h"

namespace testing_support {
namespace {

struct Program {
  const char* what;
  const char* text;             // lines end with CR LF
  const char* output;           // what it prints, before and after the strip
  bool all_takes_more = false;  // holds comments that only --all takes
  // Written without line numbers, as in QBasic: pcbasic gets a copy with
  // its lines numbered 10, 20, ... before it runs it.
  bool unnumbered = false;
};

const Program kPrograms[] = {
    {"a comment as the first line",
     "10 ' prints a greeting\r\n"
     "20 PRINT \"HELLO\" ' say it\r\n"
     "30 X = 1 ' set x\r\n"
     "40 PRINT X\r\n",
     "HELLO\r\n 1 \r\n"},
    {"GOSUB into a comment line",
     "10 GOSUB 1000\r\n"
     "20 PRINT \"BACK\"\r\n"
     "30 END\r\n"
     "1000 ' the subroutine\r\n"
     "1010 PRINT \"IN SUB\" ' say where\r\n"
     "1020 RETURN\r\n",
     "IN SUB\r\nBACK\r\n"},
    {"ON ERROR GOTO into a comment line",
     "10 ON ERROR GOTO 100\r\n"
     "20 ERROR 5\r\n"
     "30 PRINT \"RESUMED\"\r\n"
     "40 END\r\n"
     "100   ' the handler, indented\r\n"
     "110 PRINT \"ERROR\"; ERR; \"IN\"; ERL\r\n"
     "120 RESUME NEXT\r\n",
     "ERROR 5 IN 20 \r\nRESUMED\r\n"},
    {"an apostrophe in DATA items",
     "10 READ A$, B$ ' two items\r\n"
     "20 PRINT A$; \"|\"; B$\r\n"
     "30 DATA it's, abc ' not a comment\r\n",
     "it's|abc ' not a comment\r\n"},
    {"a comment after DATA items, RESTORE to a comment line",
     "10 READ A$\r\n"
     "20 PRINT A$\r\n"
     "30 DATA xyz : ' a comment\r\n"
     "40 RESTORE 60\r\n"
     "50 READ B$: PRINT B$: END\r\n"
     "60 ' the second block\r\n"
     "70 DATA second ' item\r\n",
     "xyz\r\nsecond ' item\r\n"},
    {"apostrophes without blanks, in text, DATA and REM",
     "10 'a comment without blanks\r\n"
     "20 X = 1'set x\r\n"
     "30 PRINT \"it's\"; X 'quoted\r\n"
     "40 REM it's a remark ' with a marker\r\n"
     "50 READ A$, B$: PRINT A$; \"|\"; B$ ' read\r\n"
     "60 GOSUB 100: END\r\n"
     "70 DATA a'b, c ' d\r\n"
     "100 'the subroutine\r\n"
     "110 PRINT \"SUB\"'done\r\n"
     "120 RETURN\r\n",
     "it's 1 \r\na'b|c ' d\r\nSUB\r\n", true},
    {"REM statements: GOSUB, GOTO and RESTORE into REM lines, REM after a colon and after THEN",
     "10 GOSUB 1000\r\n"
     "20 X=1: REM count\r\n"
     "30 IF X=1 THEN REM it's a remark\r\n"
     "40 IF X=1 THEN PRINT \"ONE\": REM say it\r\n"
     "50 REM-----GET THE INFO-----\r\n"
     "60 REM:PRINT \"NEVER\"\r\n"
     "70 rem*** a remark ***: X=2\r\n"
     "80 RESTORE 2000: READ A$: PRINT A$: GOTO 100\r\n"
     "90 PRINT \"SKIPPED\"\r\n"
     "100 REM the target of a GOTO\r\n"
     "110 PRINT X; \"DONE\":REM\r\n"
     "120 END\r\n"
     "1000 REM the subroutine\r\n"
     "1010 PRINT \"IN SUB\": REM where ' we are\r\n"
     "1020 RETURN\r\n"
     "2000 REM the data\r\n"
     "2010 DATA it's, REM not a remark\r\n",
     "IN SUB\r\nONE\r\nit's\r\n 1 DONE\r\n", true},
    {"QBasic style: column-one comments, apostrophes without blanks",
     "' COUNT.BAS: a header in column one\r\n"
     "'   written for QBasic\r\n"
     "DEFINT A-Z\r\n"
     "total = 0 'the sum\r\n"
     "FOR i = 1 TO 3 'three rounds\r\n"
     "    total = total + i: 'add it\r\n"
     "NEXT'i\r\n"
     "PRINT \"it's\"; total ' show it\r\n"
     "READ a$, b$: PRINT a$; \"|\"; b$ 'two items\r\n"
     "REM it's a remark 'with an apostrophe\r\n"
     "REM*** MAIN ***\r\n"
     "   rem an indented remark: PRINT \"never\"\r\n"
     "IF total > 100 THEN REM never\r\n"
     "total = total * 1: REM the same\r\n"
     "DATA don't, stop'here\r\n"
     "\t' an indented note after a TAB\r\n"
     "IF total > 5 THEN PRINT \"big\" ELSE PRINT \"small\" 'which\r\n"
     "PRINT \"a 'b\"; 'no line end\r\n"
     "PRINT \"!\"\r\n"
     "'$DYNAMIC\r\n"
     "END\r\n",
     "it's 6 \r\ndon't|stop'here\r\nbig\r\na 'b!\r\n", true, true},
};

// The text with each line that is not empty numbered 10, 20, ... in turn,
// each keeping its CR LF or LF.
std::string Numbered(const std::string& text) {
  std::string numbered;
  int number = 10;
  for (size_t start = 0; start < text.size(); number += 10) {
    const size_t feed = std::min(text.find('\n', start), text.size());
    const size_t end = feed > start && text[feed - 1] == '\r' ? feed - 1 : feed;
    const std::string line = text.substr(start, end - start);
    if (!line.empty())
      numbered += std::to_string(number) + " " + text.substr(start, feed + 1 - start);
    start = feed + 1;
  }
  return numbered;
}

// The text with its CRs taken out: LF line ends.
std::string WithLineFeeds(std::string text) {
  std::erase(text, '\r');
  return text;
}

// Runs the program text in pcbasic in directory (numbered first when it has
// no line numbers of its own); gives what it printed.
std::string RunProgram(const std::string& directory, const Program& program,
                       const std::string& text) {
  if (!program.unnumbered) return RunPcbasic(directory, "prog.bas");
  WriteFile(directory + "/run.bas", Numbered(text));
  return RunPcbasic(directory, "run.bas");
}

// Strips a copy of the program text (the program's own by default) with the
// arguments before its name; gives the stripped text.
std::string Strip(const Program& program, const std::vector<std::string>& options,
                  const std::string& text = "") {
  TempDir dir;
  WriteFile(dir / "prog.bas", text.empty() ? std::string(program.text) : text);
  std::vector<std::string> arguments = options;
  arguments.push_back("prog.bas");
  const KlovetResult result = RunKlovet(dir.path(), arguments);
  EXPECT_EQ(result.status, 0) << program.what << result.output;
  const std::string stripped = ReadFile(dir / "prog.bas");
  EXPECT_EQ(RunProgram(dir.path(), program, stripped), program.output)
      << program.what << ", stripped:\n"
      << stripped;
  return stripped;
}

TEST(PcbasicEndToEnd, StrippedProgramsPrintTheSame) {
  if (!HavePcbasic()) GTEST_SKIP() << "pcbasic is not installed";
  for (const Program& program : kPrograms) {
    TempDir dir;
    WriteFile(dir / "prog.bas", program.text);
    EXPECT_EQ(RunProgram(dir.path(), program, program.text), program.output) << program.what;
    const std::string marked = Strip(program, {});
    EXPECT_LT(marked.size(), std::string(program.text).size()) << program.what;
    const std::string all = Strip(program, {"--all"});
    if (program.all_takes_more) {
      EXPECT_LT(all.size(), marked.size()) << program.what;
    } else {
      EXPECT_LE(all.size(), marked.size()) << program.what;
    }
  }
}

// The same programs with LF line ends: they keep them, and print the same.
TEST(PcbasicEndToEnd, StrippedLineFeedProgramsKeepTheirEndsAndPrintTheSame) {
  if (!HavePcbasic()) GTEST_SKIP() << "pcbasic is not installed";
  for (const Program& program : kPrograms) {
    const std::string text = WithLineFeeds(program.text);
    TempDir dir;
    WriteFile(dir / "prog.bas", text);
    EXPECT_EQ(RunProgram(dir.path(), program, text), program.output) << program.what;
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--all"}}) {
      const std::string stripped = Strip(program, options, text);
      EXPECT_EQ(stripped.find('\r'), std::string::npos) << program.what;
      // The CR LF program strips to the same lines.
      EXPECT_EQ(stripped, WithLineFeeds(Strip(program, options))) << program.what;
    }
  }
}

// A program as record-based DOS saved it: whole 128-byte records, a Ctrl-Z
// after its text and stale lines of an older program in the rest of the last
// record. The interpreter stops at the Ctrl-Z, and so does the strip.
TEST(PcbasicEndToEnd, ARecordsFillIsLeftOutAndTheProgramRunsTheSame) {
  if (!HavePcbasic()) GTEST_SKIP() << "pcbasic is not installed";
  std::string text =
      "10 PRINT \"A\" ' say it\r\n"
      "20 READ X: PRINT X ' read\r\n"
      "30 DATA 7\r\n";
  while (text.size() < 200) text += "40 REM padding the record\r\n";
  text += "\x1a";
  const std::string stale = ",2,47\r\n40 PRINT \"STALE\"\r\n3110 DATA 59,15\r\n";
  while (text.size() % 128 != 0) text += stale.substr(0, 128 - text.size() % 128);
  ASSERT_NE(text.find("STALE"), std::string::npos);
  TempDir dir;
  WriteFile(dir / "prog.bas", text);
  EXPECT_EQ(RunPcbasic(dir.path(), "prog.bas"), "A\r\n 7 \r\n");
  const KlovetResult result = RunKlovet(dir.path(), {"prog.bas"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(ReadFile(dir / "prog.bak"), text);
  const std::string stripped = ReadFile(dir / "prog.bas");
  EXPECT_EQ(stripped.find("STALE"), std::string::npos) << stripped;
  EXPECT_EQ(RunPcbasic(dir.path(), "prog.bas"), "A\r\n 7 \r\n");
}

TEST(PcbasicEndToEnd, TokenizedProgramIsRefusedAndStillRuns) {
  if (!HavePcbasic()) GTEST_SKIP() << "pcbasic is not installed";
  TempDir dir;
  WriteFile(dir / "t.bas", kPrograms[1].text);
  ASSERT_EQ(PcbasicStatements(dir.path(), "LOAD \"T.BAS\":SAVE \"TOK\""), 0);
  const std::string tokenized = ReadFile(dir / "TOK.BAS");
  ASSERT_EQ(tokenized.substr(0, 1), "\xFF") << "not saved tokenized";
  const auto before = Snapshot(dir.path());
  const KlovetResult result = RunKlovet(dir.path(), {"TOK.BAS"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ReportText(result.output), "Bad file mode") << result.output;
  EXPECT_EQ(Snapshot(dir.path()), before);
  EXPECT_EQ(RunPcbasic(dir.path(), "TOK.BAS"), kPrograms[1].output);
}

}  // namespace
}  // namespace testing_support
