// The benchmark's corpus and its mawk rule: klovet and mawk must give the
// same bytes, or the benchmark compares different work.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/temp_dir.h"

namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::Shell;
using testing_support::TempDir;
using testing_support::WriteFile;

const std::string kBench = std::string(KLOVET_SOURCE_DIR) + "/bench";

std::string MakeCorpus(const TempDir& dir, const std::string& name) {
  const std::string path = dir / name;
  EXPECT_EQ(Shell(kBench + "/make_corpus 1000000 > " + path), 0);
  return ReadFile(path);
}

TEST(BenchCorpus, KlovetAndMawkRuleGiveTheSameBytes) {
  if (Shell("command -v mawk > /dev/null") != 0) GTEST_SKIP() << "mawk is not installed";
  TempDir dir;
  const std::string corpus = MakeCorpus(dir, "prog.bas");
  ASSERT_GE(corpus.size(), 1000000u);
  EXPECT_EQ(MakeCorpus(dir, "again.bas"), corpus) << "the corpus is not deterministic";
  // Every kind of line the rule must get right is in it.
  for (const char* kind : {"\r\n\r\n", " ' ", "\r\n    ' ", "\" ' ", "X = 1 ' ", "' $INCLUDE",
                           "\r\n100 ' ", "DATA ", " : ' "})
    EXPECT_NE(corpus.find(kind), std::string::npos) << kind;

  ASSERT_EQ(Shell("mawk -f " + kBench + "/strip.awk " + dir / "prog.bas" + " > " + dir / "awk.out"),
            0);
  ASSERT_EQ(Shell("cd " + dir.path() + " && " KLOVET_BINARY " prog.bas < /dev/null > /dev/null"),
            0);
  const std::string stripped = ReadFile(dir / "prog.bas");
  EXPECT_EQ(ReadFile(dir / "prog.bak"), corpus);
  EXPECT_LT(stripped.size(), corpus.size());
  EXPECT_TRUE(stripped == ReadFile(dir / "awk.out")) << "klovet and the mawk rule differ";
  EXPECT_FALSE(Exists(dir / "TEMP.DAT"));

  // The same with every apostrophe comment.
  WriteFile(dir / "all.bas", corpus);
  ASSERT_EQ(Shell("mawk -v all=1 -f " + kBench + "/strip.awk " + dir / "all.bas" + " > " +
                  dir / "awk-all.out"),
            0);
  ASSERT_EQ(
      Shell("cd " + dir.path() + " && " KLOVET_BINARY " --all all.bas < /dev/null > /dev/null"), 0);
  const std::string all = ReadFile(dir / "all.bas");
  EXPECT_LT(all.size(), stripped.size());
  EXPECT_TRUE(all == ReadFile(dir / "awk-all.out")) << "klovet --all and the mawk rule differ";

  // The corpus with LF line ends, in both modes: the rule with LF output,
  // and the CR LF results with their CRs taken out.
  std::string lf = corpus;
  std::erase(lf, '\r');
  for (const char* mode : {"", "--all"}) {
    const bool every = mode[0] != '\0';
    WriteFile(dir / "lf.bas", lf);
    std::remove((dir / "lf.bak").c_str());
    ASSERT_EQ(Shell(std::string("mawk -v lf=1 ") + (every ? "-v all=1 " : "") + "-f " + kBench +
                    "/strip.awk " + dir / "lf.bas" + " > " + dir / "awk-lf.out"),
              0);
    ASSERT_EQ(Shell("cd " + dir.path() + " && " KLOVET_BINARY " " + mode +
                    " lf.bas < /dev/null > /dev/null"),
              0);
    std::string expected = every ? all : stripped;
    std::erase(expected, '\r');
    const std::string lf_stripped = ReadFile(dir / "lf.bas");
    EXPECT_TRUE(lf_stripped == expected) << mode << ": LF lines are not stripped as CR LF lines";
    EXPECT_TRUE(lf_stripped == ReadFile(dir / "awk-lf.out"))
        << mode << ": klovet and the mawk rule differ on LF lines";
  }
}

}  // namespace
