// The Ctrl-Z that ends a file's text, end to end: padding after it is left
// out of the result, and so is anything after it in the last 128-byte record
// of a file of whole records; any other byte after it ends the run with
// "Input past end of file" before the swap, with nothing changed. The same
// cases with the Ctrl-Z on either side of a read-buffer edge.
#include <gtest/gtest.h>

#include <string>

#include "support/fs_files.h"
#include "support/klovet_run.h"
#include "support/temp_dir.h"

namespace testing_support {
namespace {

constexpr const char* kRefused = "Input past end of file";
// The size of the input channel's reads.
constexpr size_t kReadSize = 512 * 1024;

struct Ending {
  const char* what;
  std::string input;
  std::string filtered;  // for a run that completes
  const char* report;    // "" when it completes
};

// A program of 5,000 lines whose second line holds a Ctrl-Z in its comment.
std::string LiteralCtrlZ() {
  std::string text = "10 CLS\r\n20 ' control characters 24 to 27: \x18\x19\x1a\x1b\r\n";
  for (int line = 3; line <= 5000; ++line)
    text += std::to_string(line * 10) + " PRINT " + std::to_string(line) + " ' a comment\r\n";
  return text;
}

const Ending kEndings[] = {
    {"comment line, then Ctrl-Z", "A ' x\r\n\x1a", "A\r\n", ""},
    {"Ctrl-Z three times", "A\r\n\x1a\x1a\x1a", "A\r\n", ""},
    {"Ctrl-Z, CR LF", "A\r\n\x1a\r\n", "A\r\n", ""},
    {"Ctrl-Z, NUL, blank, TAB", std::string("A\r\n\x1a\0 \t\x1a", 7), "A\r\n", ""},
    {"Ctrl-Z inside a line, then padding", "A\x1a\r\n", "A\r\n", ""},
    {"Ctrl-Z alone", "\x1a", "", ""},
    {"junk after Ctrl-Z", "A\r\n\x1ajunk", "", kRefused},
    {"lines after Ctrl-Z",
     "A\r\n\x1a"
     "B\r\nC\r\n",
     "", kRefused},
    {"Ctrl-Z inside a line, text after it",
     "A\x1a"
     "B\r\n",
     "", kRefused},
    {"padding, then text",
     "A\r\n\x1a\r\n\x1a"
     "B",
     "", kRefused},
    {"Ctrl-Z in a comment of line 2 of 5,000", LiteralCtrlZ(), "", kRefused},
};

// Lines without a comment of exactly size bytes (size is 0 or at least 2).
std::string Filler(size_t size) {
  std::string text;
  while (size - text.size() > 80) text += std::string(78, 'x') + "\r\n";
  if (size > text.size()) text += std::string(size - text.size() - 2, 'y') + "\r\n";
  return text;
}

void ExpectEnding(const Ending& c, const std::string& filler, const std::string& where) {
  TempDir dir;
  const std::string input = filler + c.input;
  WriteFile(dir / "prog.bas", input);
  const auto before = Snapshot(dir.path());
  const KlovetResult result = RunKlovet(dir.path(), {"prog.bas"});
  if (*c.report == '\0') {
    EXPECT_EQ(result.status, 0) << c.what << where << result.output;
    EXPECT_TRUE(ReadFile(dir / "prog.bas") == filler + c.filtered) << c.what << where;
    EXPECT_TRUE(ReadFile(dir / "prog.bak") == input) << c.what << where;
    return;
  }
  EXPECT_EQ(result.status, 1) << c.what << where;
  EXPECT_EQ(ReportText(result.output), c.report) << c.what << where << ": " << result.output;
  EXPECT_NE(result.output.find("at address 1A2F:01D8"), std::string::npos) << result.output;
  EXPECT_EQ(Snapshot(dir.path()), before) << c.what << where;
}

TEST(EndMark, PaddingIsLeftOutAndTextAfterItIsRefused) {
  for (const Ending& c : kEndings) ExpectEnding(c, "", "");
}

TEST(EndMark, TheSameAcrossAReadBufferEdge) {
  for (const Ending& c : kEndings) {
    const size_t mark = c.input.find('\x1a');
    for (size_t edge = kReadSize - 2; edge <= kReadSize + 2; ++edge) {
      if (mark > edge) continue;
      // The Ctrl-Z lands at offset edge of the file.
      ExpectEnding(c, Filler(edge - mark), ", Ctrl-Z at " + std::to_string(edge));
    }
  }
}

// An input of size bytes whose first Ctrl-Z is at offset mark: program lines
// before it, then the stale text a record-based DOS left in the record.
struct Record {
  const char* what;
  size_t size;
  size_t mark;
  bool stripped;  // else refused
};

const Record kRecords[] = {
    {"640 bytes, Ctrl-Z at 617, text after", 640, 617, true},
    {"641 bytes, Ctrl-Z at 617, text after", 641, 617, false},
    {"1,280 bytes, Ctrl-Z at 500: not the last record", 1280, 500, false},
    {"640 bytes, Ctrl-Z at 512: the last record's first byte", 640, 512, true},
    {"640 bytes, Ctrl-Z at 511: the record before", 640, 511, false},
    {"128 bytes, Ctrl-Z at byte 0", 128, 0, true},
    {"129 bytes, Ctrl-Z at byte 0", 129, 0, false},
    {"640 bytes, Ctrl-Z at the last byte", 640, 639, true},
    {"641 bytes, Ctrl-Z at the last byte", 641, 640, true},
    // The same about the edge of the first read.
    {"Ctrl-Z 2 before the read edge, one record after it", kReadSize + 128, kReadSize - 2, false},
    {"Ctrl-Z 1 before the read edge, one record after it", kReadSize + 128, kReadSize - 1, false},
    {"Ctrl-Z at the read edge, one record after it", kReadSize + 128, kReadSize, true},
    {"Ctrl-Z 1 after the read edge, one record after it", kReadSize + 128, kReadSize + 1, true},
    {"Ctrl-Z 2 after the read edge, one record after it", kReadSize + 128, kReadSize + 2, true},
    {"Ctrl-Z 2 after the read edge, a byte more", kReadSize + 129, kReadSize + 2, false},
    {"Ctrl-Z 100 before the read edge that ends the file", kReadSize, kReadSize - 100, true},
};

// count bytes of a DATA line's stale copy, as a record's fill holds it.
std::string StaleText(size_t count) {
  const std::string stale = ",49,2,0,2,47,3\r\n3110 DATA 59,15,49,2 ' old\r\n";
  std::string text;
  while (text.size() < count) text += stale;
  return text.substr(0, count);
}

TEST(EndMark, TheFillOfTheLastRecordIsLeftOut) {
  for (const Record& c : kRecords) {
    // Lines up to the Ctrl-Z, which cuts the last of them, one with a comment.
    const std::string cut = c.mark == 0 ? "" : "10 PRINT 1 ' hi";
    const Ending ending{c.what, cut + "\x1a" + StaleText(c.size - c.mark - 1),
                        c.mark == 0 ? "" : "10 PRINT 1\r\n", c.stripped ? "" : kRefused};
    const std::string filler = Filler(c.mark - cut.size());
    ASSERT_EQ(filler.size() + ending.input.size(), c.size) << c.what;
    ExpectEnding(ending, filler, "");
  }
}

}  // namespace
}  // namespace testing_support
