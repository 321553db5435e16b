// The built klovet on a large input of every kind of line: LF, CR LF and
// lone CR ends, NULs, long lines, lines across the read buffers' edges and a
// Ctrl-Z at the end, in place, to standard output from a file and from
// standard input, and as a check, by both rules. The output is the line
// rule's, line by line. The sanitizer builds of the test command run these
// on their own klovet, so a data race or a bad access there fails them.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>

#include "strip/comment_filter.h"
#include "support/fault_run.h"
#include "support/line_rule.h"
#include "support/temp_dir.h"

namespace testing_support {
namespace {

using strip::CommentMode;

// The size of the text channels' reads.
constexpr size_t kReadSize = 512 * 1024;

const char* const kKinds[] = {"X = 1 ' x\r\n",
                              "  ' c\r\n",
                              "PRINT \"a ' b\"\r\n",
                              "100 ' n\r\n",
                              "Y$ = \"q\" ' r\r\n",
                              "\r\n",
                              "A\n",
                              "B\r",
                              " ' $X\r\n",
                              "DATA 1 ' 2\r\n",
                              "END\r\n",
                              "'column one\r\n",
                              "X = 1'c\r\n",
                              "  REM it's ' x\r\n",
                              "X: REM it's\r\n",
                              "10'c\r\n",
                              "PRINT \"open ' x\r\n",
                              "10 REM x\n",
                              "X = 1 ' x\n",
                              "  ' c\n",
                              "\n",
                              "IF A THEN B ' c\r",
                              "30 '\n",
                              "DATA a, REM b\r\n"};

// A line that a read's edge splits after its first before bytes.
struct EdgeSplit {
  const char* line;
  size_t before;
};
const EdgeSplit kEdgeSplits[] = {
    {"X = 1 ' x\r\n", 10},  // between CR and LF
    {"X = 1 ' x\r\n", 11},  // right after the line
    {"X = 1 ' x\r\n", 6},   // in the marker
    {"X = 1 ' x\r\n", 7},
    {"B\r", 2},                    // a lone CR as a read's last byte
    {"B\r", 1},                    // and as the next read's first
    {"A ' c\n", 5},                // an LF as the next read's first byte
    {"A ' c\n", 6},                // and as a read's last
    {"PRINT \"a ' b\" ' c\n", 9},  // inside quotes
    {"10 REM x\r\n", 4},           // inside REM
};

// About size bytes of lines of every kind in a fixed order, with NULs, long
// lines, a line end or a marker across each read's edge, then a Ctrl-Z and
// padding.
std::string MixedText(size_t size) {
  std::string text;
  size_t edge = kReadSize;
  for (unsigned i = 0; text.size() < size; i = i * 7 + 3) {
    while (edge < text.size() + 64) edge += kReadSize;  // passed by a long line
    if (text.size() + 100 > edge) {
      // Up to the edge with a line of its own, then a line that the edge
      // splits after its first bytes.
      const EdgeSplit& split = kEdgeSplits[edge / kReadSize % std::size(kEdgeSplits)];
      text.append(edge - text.size() - split.before - 2, 'F').append("\r\n").append(split.line);
      edge += kReadSize;
      continue;
    }
    text += kKinds[i % std::size(kKinds)];
    if (i % 13 == 0) text += std::string("N\0U ' c\r\n", 9);
    if (i % 997 == 0) text.append(5000 + i % 27000, 'z').append(" ' long\r\n");
  }
  return text + "\x1a\r\n\x1a";
}

class LargeMixed : public testing::TestWithParam<CommentMode> {
 protected:
  static void SetUpTestSuite() { text_ = new std::string(MixedText(8'000'000)); }
  static void TearDownTestSuite() { delete text_; }

  // Runs klovet in dir with options, then the mode's option and the rest.
  BoundedResult Run(const TempDir& dir, std::vector<std::string> arguments,
                    const std::string* input = nullptr) {
    if (GetParam() == CommentMode::kAll) arguments.insert(arguments.begin(), "--all");
    BoundedRun run{dir.path(), arguments};
    run.seconds = 300;
    if (input != nullptr) {
      run.input_piped = true;
      run.input = *input;
    }
    return RunBounded(run);
  }
  std::string Expected() const { return LineByLine(*text_, GetParam()); }

  static std::string* text_;
};

std::string* LargeMixed::text_ = nullptr;

TEST_P(LargeMixed, InPlaceWritesTheLineRulesText) {
  TempDir dir;
  WriteFile(dir / "prog.bas", *text_);
  const BoundedResult result = Run(dir, {"-q", "prog.bas"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_TRUE(ReadFile(dir / "prog.bas") == Expected());
  EXPECT_TRUE(ReadFile(dir / "prog.bak") == *text_);
}

TEST_P(LargeMixed, ToStandardOutputFromAFileAndFromStandardInput) {
  TempDir dir;
  WriteFile(dir / "prog.bas", *text_);
  const std::string expected = Expected();
  const BoundedResult from_file = Run(dir, {"-c", "prog.bas"});
  EXPECT_EQ(from_file.status, 0);
  EXPECT_EQ(from_file.errors, "");
  EXPECT_TRUE(from_file.output == expected);
  const BoundedResult from_input = Run(dir, {"-c", "-"}, text_);
  EXPECT_EQ(from_input.status, 0);
  EXPECT_EQ(from_input.errors, "");
  EXPECT_TRUE(from_input.output == expected);
}

TEST_P(LargeMixed, ACheckNamesTheFileAndChangesNothing) {
  TempDir dir;
  WriteFile(dir / "prog.bas", *text_);
  WriteFile(dir / "done.bas", Expected());
  const BoundedResult result = Run(dir, {"--check", "prog.bas", "done.bas"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.output, "prog.bas\n");
  EXPECT_TRUE(ReadFile(dir / "prog.bas") == *text_);
}

INSTANTIATE_TEST_SUITE_P(Modes, LargeMixed,
                         testing::Values(CommentMode::kMarked, CommentMode::kAll),
                         [](const testing::TestParamInfo<CommentMode>& mode) {
                           return mode.param == CommentMode::kAll ? "All" : "Marked";
                         });

}  // namespace
}  // namespace testing_support
