// Line-numbered programs run in a real GW-BASIC-compatible interpreter
// (pcbasic) before and after klovet strips them: what they print must not
// change, and neither may the lines that jumps and DATA reads rely on.
#include <gtest/gtest.h>

#include <string>

#include "support/fs_files.h"
#include "support/klovet_run.h"
#include "support/pcbasic_run.h"
#include "support/temp_dir.h"

namespace testing_support {
namespace {

struct Program {
  const char* what;
  const char* text;    // lines end with CR LF
  const char* output;  // what it prints, before and after the strip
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
};

TEST(PcbasicEndToEnd, StrippedProgramsPrintTheSame) {
  if (!HavePcbasic()) GTEST_SKIP() << "pcbasic is not installed";
  for (const Program& program : kPrograms) {
    TempDir dir;
    WriteFile(dir / "prog.bas", program.text);
    EXPECT_EQ(RunPcbasic(dir.path(), "prog.bas"), program.output) << program.what;
    const KlovetResult result = RunKlovet(dir.path(), {"prog.bas"});
    ASSERT_EQ(result.status, 0) << program.what << result.output;
    const std::string stripped = ReadFile(dir / "prog.bas");
    EXPECT_LT(stripped.size(), std::string(program.text).size()) << program.what;
    EXPECT_EQ(RunPcbasic(dir.path(), "prog.bas"), program.output) << program.what << ", stripped:\n"
                                                                  << stripped;
  }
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
