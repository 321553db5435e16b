#include "strip/plain_lines.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "files/channels.h"
#include "files/work_file.h"
#include "names/directory.h"
#include "strip/byte_classes.h"
#include "strip/comment_filter.h"
#include "strip/filter_lines.h"
#include "strip/line_reader.h"
#include "support/line_rule.h"
#include "support/temp_dir.h"

namespace strip {
namespace {

using platform::ChannelNumber::kInput;
using platform::ChannelNumber::kWork;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr ClassifyPath kPaths[] = {ClassifyPath::kScalar, ClassifyPath::kSse2, ClassifyPath::kAvx2,
                                   ClassifyPath::kAvx512};

// The bytes with room around them, as a read buffer has.
struct Buffer {
  explicit Buffer(const std::string& text, char around = ' ')
      : memory(128 + text.size() + 128, around) {
    text.copy(data(), text.size());
  }
  char* data() { return memory.data() + 128; }
  std::vector<char> memory;
};

std::vector<ByteClasses> ClassesOf(const std::string& text, ClassifyPath path, char around = ' ',
                                   bool for_all = true) {
  Buffer buffer(text, around);
  // Set bits beforehand show a mask left unwritten.
  std::vector<ByteClasses> classes(ClassBlocks(text.size()),
                                   ByteClasses{1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  ClassifyOn(path, buffer.data(), text.size(), classes.data(), for_all);
  return classes;
}

uint64_t Bits(std::initializer_list<int> positions) {
  uint64_t bits = 0;
  for (int i : positions) bits |= uint64_t{1} << i;
  return bits;
}

struct ClassCase {
  std::string text;
  ByteClasses classes;
};

// Blanks lie around each buffer, so an edge byte shows that nothing outside counts.
const ClassCase kClassCases[] = {
    {"A\r\nB\rC\nD", {Bits({2, 4, 6}), Bits({4}), 0, 0, 0, 0, Bits({0, 3, 5, 7}), 0, 0, 0}},
    {std::string("\n\0\x1a\r", 4), {Bits({0, 1, 2, 3}), Bits({1, 2, 3}), 0, 0, 0, 0, 0, 0, 0, 0}},
    {"\n\r\n\r\r", {Bits({0, 2, 3, 4}), Bits({3, 4}), 0, 0, 0, 0, 0, 0, 0, 0}},
    {"' a ' b '", {0, 0, Bits({4}), Bits({0, 4, 8}), 0, Bits({1, 3, 5, 7}), Bits({2, 6}), 0, 0, 0}},
    {"\"x\" \t data Dat",
     {0, 0, 0, 0, Bits({0, 2}), Bits({3, 4, 5, 10}), Bits({1, 6, 7, 8, 9, 11, 12, 13}), Bits({6}),
      Bits({0, 1}), 0}},
    {"A:B ':", {0, 0, 0, Bits({4}), 0, Bits({3}), Bits({0, 2}), 0, 0, 0}},
    {"rEm REMREM Re",
     {0, 0, 0, 0, 0, Bits({3, 10}), Bits({0, 1, 2, 4, 5, 6, 7, 8, 9, 11, 12}), 0, 0,
      Bits({0, 4, 7})}},
};

bool SameClasses(const ByteClasses& a, const ByteClasses& b) {
  return a.ends == b.ends && a.unusual == b.unusual && a.markers == b.markers &&
         a.apostrophes == b.apostrophes && a.quotes == b.quotes && a.spaces == b.spaces &&
         a.letters == b.letters && a.data == b.data && a.quoted == b.quoted && a.rems == b.rems;
}

TEST(ByteClasses, EveryPathMarksTheSameBytes) {
  for (const ClassCase& c : kClassCases)
    for (ClassifyPath path : kPaths)
      for (const bool for_all : {true, false}) {
        // Each mode has the masks it looks at, the others clear.
        ByteClasses want = c.classes;
        if (for_all) {
          want.markers = 0;
        } else {
          want.apostrophes = 0;
          want.rems = 0;
        }
        const ByteClasses got = ClassesOf(c.text, path, ' ', for_all)[0];
        EXPECT_EQ(got.ends, want.ends) << c.text;
        EXPECT_EQ(got.unusual, want.unusual) << c.text;
        EXPECT_EQ(got.markers, want.markers) << c.text << " all " << for_all;
        EXPECT_EQ(got.apostrophes, want.apostrophes) << c.text << " all " << for_all;
        EXPECT_EQ(got.quotes, want.quotes) << c.text;
        EXPECT_EQ(got.spaces, want.spaces) << c.text;
        EXPECT_EQ(got.letters, want.letters) << c.text;
        EXPECT_EQ(got.data, want.data) << c.text;
        EXPECT_EQ(got.quoted, want.quoted) << c.text;
        EXPECT_EQ(got.rems, want.rems) << c.text << " all " << for_all;
      }
  // Across blocks: a CR LF split between two (its end is its LF), a marker
  // on a block's edge, an LF alone as a block's first byte.
  const std::string text = std::string(63, 'x') + "\r\n" + std::string(60, 'y') + " ' \n";
  for (ClassifyPath path : kPaths) {
    const std::vector<ByteClasses> classes = ClassesOf(text, path, ' ', false);
    EXPECT_EQ(classes[0].ends, 0u) << static_cast<int>(path);
    EXPECT_EQ(classes[1].ends, Bits({0})) << static_cast<int>(path);
    EXPECT_EQ(classes[1].unusual, 0u) << static_cast<int>(path);
    EXPECT_EQ(classes[1].markers, Bits({62})) << static_cast<int>(path);
    EXPECT_EQ(classes[2].ends, Bits({0})) << static_cast<int>(path);
    EXPECT_EQ(classes[2].unusual, 0u) << static_cast<int>(path);
  }
}

// Pairs and words split between two blocks, buffers that end inside one,
// whatever lies around the buffer: every path gives the byte-by-byte masks.
TEST(ByteClasses, EveryPathAgreesAcrossBlockAndBufferEdges) {
  const std::string x62(62, 'x'), x63(63, 'x');
  const std::string texts[] = {
      "\"",
      "D",
      std::string(64, '"'),
      "\"" + x63 + "\"",
      x63 + "\r\n",
      x63 + "\r\nB\"",
      x62 + "dAtA = 1",
      x62 + " ' z\"",
      x63 + " ' \"",
      x62 + "DAT",
      x62 + "DA",
      x62 + "rEm",
      x62 + "RE",
      x63 + "R",
      x63 + ":",
      x63 + "\r",
      // An LF and a lone CR as the buffer's last byte, on a block's edge and off it.
      x63 + "\n",
      x63 + "\n" + x63 + "\r",
      "A ' b\n" + x62 + "\r",
      x62 + " ' c\n",
      "\r",
      "\n",
      "\n" + x62 + "\n\r",
      "\r\n" + x62 + "\n",
      x62 + "\r\r\n",
      x63 + "\"" + x62 + "\"\"' x",
  };
  for (const std::string& text : texts)
    for (const bool for_all : {true, false}) {
      const std::vector<ByteClasses> scalar = ClassesOf(text, ClassifyPath::kScalar, ' ', for_all);
      for (char around : {' ', '"', '\n', '\r', 'a', ':', '\''})
        for (ClassifyPath path : kPaths) {
          const std::vector<ByteClasses> got = ClassesOf(text, path, around, for_all);
          for (size_t block = 0; block < got.size(); ++block)
            EXPECT_TRUE(SameClasses(got[block], scalar[block]))
                << text << " around " << int{around} << " path " << static_cast<int>(path)
                << " block " << block << " all " << for_all;
        }
    }
}

struct BufferCase {
  std::string text;
  std::string written;  // what the lines settled in the buffer leave
  size_t taken;         // the bytes of those lines
  CommentMode mode = CommentMode::kMarked;
};

constexpr CommentMode kAll = CommentMode::kAll;

const BufferCase kBufferCases[] = {
    {"A\r\nB\r\n", "A\r\nB\r\n", 6},
    {"X = 1 ' x\r\n  ' c\r\nY\r\n", "X = 1\r\nY\r\n", 21},
    {"PRINT \"a ' b\" ' n\r\nPRINT \"a ' b\"\r\n", "PRINT \"a ' b\"\r\nPRINT \"a ' b\"\r\n", 34},
    {"A\r\nopen end", "A\r\n", 3},
    {"A\r\nB\rC\r\n", "A\r\n", 3},  // a lone CR
    // LF lines keep their LF, CR LF lines their CR LF, mixed as they come.
    {"A\r\nB\nC\r\n", "A\r\nB\nC\r\n", 8},
    {"X = 1 ' x\n  ' c\nY\n", "X = 1\nY\n", 18},
    {"X = 1 ' x\r\nY ' y\nZ\n\r\n", "X = 1\r\nY\nZ\n\r\n", 21},
    {"A\n100 ' n\nB\n", "A\n100 '\nB\n", 12},
    {"A\n:: ' x\nB\n", "A\n::\nB\n", 11},
    {"P \"\nX ' c\n", "P \"\nX\n", 10},
    {"X ' $INCLUDE\n", "X ' $INCLUDE\n", 13},
    {"A\nopen end", "A\n", 2},
    // An LF or a lone CR as the buffer's last byte.
    {"A ' b\n", "A\n", 6},
    {"A ' b\nB\r", "A\n", 6},
    {"A\r\nB ' c\r", "A\r\n", 3},
    // Lines the masks do not settle go through the line rule in place.
    {"A\r\n100 ' n\r\nB\r\n", "A\r\n100 '\r\nB\r\n", 15},  // a code part without letters
    {"A\r\n10 DATA 1 ' 2\r\nB\r\n", "A\r\n10 DATA 1 ' 2\r\nB\r\n", 21},  // DATA
    {"A\r\n10 DATA 1 : ' 2\r\nB\r\n", "A\r\n10 DATA 1 :\r\nB\r\n", 23},
    {"A\r\n1 2 DATA 1 ' 2\r\nB\r\n", "A\r\n1 2 DATA 1\r\nB\r\n", 22},  // not a DATA statement
    {"A\r\n DATAX = 1 ' 2\r\nB\r\n", "A\r\n DATAX = 1\r\nB\r\n", 22},  // a name
    {"A\r\nX ' $INCLUDE\r\nB\r\n", "A\r\nX ' $INCLUDE\r\nB\r\n", 20},  // a metacommand
    {"A\r\n\t ' tab\r\nB\r\n", "A\r\nB\r\n", 15},
    {"A\r\n           ' ten blanks\r\nB\r\n", "A\r\nB\r\n", 31},
    {"A\r\n:: ' x\r\nB\r\n", "A\r\n::\r\nB\r\n", 14},  // a code part of other bytes
    {std::string("A\r\nB\0C\r\n", 8), "A\r\n", 3},     // NUL
    // Text left open ends with its line: the next line starts outside quotes.
    {"PRINT \"a ' b\r\nX = 1 ' c\r\nP \"x ' y\" ' z\r\n",
     "PRINT \"a ' b\r\nX = 1\r\nP \"x ' y\"\r\n", 40},
    {"P \"\r\nQ \"\r\n  ' c\r\nR \"x ' y\r\n", "P \"\r\nQ \"\r\nR \"x ' y\r\n", 27},
    // Every apostrophe outside quotes.
    {"A\r\n'col\r\nB\r\n", "A\r\nB\r\n", 12, kAll},
    {"X = 1 'c\r\nNEXT'c\r\n  'c\r\n", "X = 1\r\nNEXT\r\n", 24, kAll},
    {"PRINT \"it's\" 'c\r\nB\r\n", "PRINT \"it's\"\r\nB\r\n", 20, kAll},
    {"X: Y 'c\r\nB\r\n", "X: Y\r\nB\r\n", 12, kAll},  // a second statement
    // REM statements under --all.
    {"A\r\nREM it's ' x\r\nB\r\n", "A\r\nB\r\n", 20, kAll},
    {"A\r\n  rem-----\r\nB\r\n", "A\r\nB\r\n", 18, kAll},
    {"A\r\nX: REM it's\r\nB\r\n", "A\r\nX:\r\nB\r\n", 19, kAll},
    {"PRINT \"REM\": REM x\r\n", "PRINT \"REM\":\r\n", 20, kAll},
    {"A\r\n10 REM x\r\nB\r\n", "A\r\n10 '\r\nB\r\n", 16, kAll},  // a line number
    {"A\r\nREM $DYNAMIC\r\nB\r\n", "A\r\nREM $DYNAMIC\r\nB\r\n", 20, kAll},
    // Line numbers with an empty comment; one that already has it stays.
    {"10 '\r\n  20\t 'x\r\n30\t'\r\n40REM x\r\n", "10 '\r\n  20 '\r\n30 '\r\n40 '\r\n", 31, kAll},
    {"10 '$X\r\n20 REM $X\r\n1 2 'x\r\n", "10 '$X\r\n20 REM $X\r\n1 2\r\n", 27, kAll},
    // Not REM statements.
    {"A\r\nREMARK it's\r\nB\r\n", "A\r\nREMARK it\r\nB\r\n", 19, kAll},
    {"REMAIN = 1\r\nPREM = 1 'c\r\n", "REMAIN = 1\r\nPREM = 1\r\n", 25, kAll},
    {"IF X THEN REM it's\r\nB\r\n", "IF X THEN REM it\r\nB\r\n", 23, kAll},
    {"PRINT \"REM x\r\n", "PRINT \"REM x\r\n", 14, kAll},
    {"A\r\n10'c\r\nB\r\n", "A\r\n10 '\r\nB\r\n", 12, kAll},          // a line number
    {"A\r\nDATA a'b\r\nB\r\n", "A\r\nDATA a'b\r\nB\r\n", 16, kAll},  // DATA
    {"A\r\n' $INCLUDE: 'x'\r\nB\r\n", "A\r\n' $INCLUDE: 'x'\r\nB\r\n", 23, kAll},
    {"A\r\nX\r\nB\rC\r\n", "A\r\nX\r\n", 6, kAll},  // a lone CR stops
    {"X = 1 'c\nNEXT'c\n  'c\n", "X = 1\nNEXT\n", 21, kAll},
    {"A\n10'c\nB\n", "A\n10 '\nB\n", 9, kAll},
    {"A\nX: REM it's\nB\n", "A\nX:\nB\n", 16, kAll},
    {"A\n  rem x\n10 REM y\n", "A\n10 '\n", 19, kAll},
};

TEST(PlainLines, FindLongLineGivesTheFirstLongRunWithoutALineEnd) {
  // Every block ends a line but those of the runs [start, end).
  const std::pair<size_t, size_t> runs[] = {{10, 509}, {700, 1200}, {1500, 2600}, {2900, 3000}};
  std::vector<ByteClasses> classes(3000, ByteClasses{1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  for (const auto& [start, end] : runs)
    for (size_t block = start; block < end; ++block) classes[block].ends = 0;
  struct Case {
    size_t from, found, after;
  };
  const Case cases[] = {{0, 700, 1200},     {5, 700, 1200},     {700, 700, 1200},
                        {701, 1500, 2600},  {1200, 1500, 2600}, {2100, 2100, 2600},
                        {2101, 3000, 3000}, {2600, 3000, 3000}};
  for (const Case& c : cases) {
    size_t after = 0;
    EXPECT_EQ(FindLongLine(classes.data(), c.from, classes.size(), after), c.found) << c.from;
    EXPECT_EQ(after, c.after) << c.from;
  }
}

TEST(PlainLines, SettlesTheWholeLinesAndStopsAtTheFirstUnusualEnd) {
  for (const BufferCase& c : kBufferCases) {
    TempDir dir;
    Buffer buffer(c.text);
    // With the clear block before and after that a line reader keeps.
    std::vector<ByteClasses> classes(ClassBlocks(c.text.size()) + 2);
    Classify(buffer.data(), c.text.size(), classes.data() + 1, c.mode == kAll);
    platform::DosNames names;
    platform::ChannelTable channels(names);
    const platform::Directory directory(names, dir / "out");
    platform::WorkFile out(channels, directory, "out");
    out.Keep();
    channels.AttachOutput(kWork, out.fd());
    const SettledLines settled = FilterPlainLines(
        {buffer.data(), 0, c.text.size(), classes.data() + 1}, channels.Output(kWork), c.mode);
    channels.CloseAll();
    EXPECT_EQ(settled.taken, c.taken) << c.text;
    EXPECT_EQ(ReadFile(dir / "out"), c.written) << c.text;
  }
}

struct CountProgress {
  int64_t dropped = 0;
  void Read(int64_t) {}
  void Dropped(int64_t ordinal) { dropped = ordinal; }
};

TEST(PlainLines, TheLoopWritesWhatTheLineRuleWrites) {
  const char* kinds[] = {
      "X = 1 ' x\r\n", "  ' c\r\n", "PRINT \"a ' b\"\r\n", "100 ' n\r\n", "Y$ = \"q\" ' r\r\n",
      "\r\n", "A\n", "B\r", std::string("N\0U\r\n", 6).c_str(), " ' $X\r\n", "DATA 1 ' 2\r\n",
      "END\r\n", "'column one\r\n", "X = 1'c\r\n", "  REM it's ' x\r\n", "X: REM it's\r\n",
      "10'c\r\n", "PRINT \"it's\"'c\r\n", "PRINT \"open ' x\r\n", "'  $DYNAMIC\r\n",
      "X = 1 '   $STATIC\r\n", "' $INCLUDE: 'a.bi'\r\n",
      // Code parts longer than one 64-byte window.
      "X = YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY 'c\r\n",
      "                                                                      ' c\r\n",
      "A = 1                                                                      : REM it's\r\n",
      "B = 2                                                                      \t ' c\r\n",
      // REM statements, and REM that is none.
      "REM Written 1989\r\n", "   rem x ' y\r\n", "10 REM x\r\n", "X = 1: REM c\r\n",
      "REMAIN = 1 'c\r\n", "REM $DYNAMIC\r\n", "IF X THEN REM it's\r\n", "PREMIUM = 1\r\n",
      "DATA a, REM b\r\n",
      "                                                                REM x\r\n",
      "X = 1:                                                              REM x\r\n",
      "  20\t 'x\r\n", "10 '\r\n", "30 REM $X\r\n", "1 2 REM x\r\n", "40\tREM\r\n",
      // LF lines of each kind, and empty ones.
      "X = 1 ' x\n", "  ' c\n", "100 ' n\n", "10'c\n", "PRINT \"open ' x\n", "\n",
      "Y = 2                                                                      ' c\n",
      "  REM x\n", "X: REM y\n", "20 REM z\n", "30 '\n"};
  constexpr unsigned kKinds = std::size(kinds);
  // With the unusual lines (NUL, a lone CR) and without, which leave the
  // loop for the line rule.
  for (const bool unusual : {true, false}) {
    std::string text;
    int64_t marked_dropped = 0;  // by the default rule
    for (unsigned i = 0; text.size() < 300000; i = i * 7 + 3) {
      const std::string kind = i % kKinds == 8 ? std::string("N\0U\r\n", 6) : kinds[i % kKinds];
      if (!unusual && (i % kKinds == 7 || i % kKinds == 8)) continue;
      text += kind;
      if (kind == "  ' c\r\n" || kind == "100 ' n\r\n" ||
          kind == std::string(70, ' ') + "' c\r\n" || kind == "  ' c\n" || kind == "100 ' n\n")
        ++marked_dropped;
      if (i % 997 == 0) text += std::string(5000 + i % 3000, 'z') + "\r\n";
    }
    TempDir dir;
    WriteFile(dir / "in.bas", text + "\x1a\r\n\x1a");
    {
      for (const CommentMode mode : {CommentMode::kMarked, CommentMode::kAll}) {
        testing_support::LineRuleCounts rule;
        const std::string expected = testing_support::LineByLine(text, mode, &rule);
        const int64_t dropped = rule.counted, cut = rule.cut;
        platform::DosNames names;
        platform::ChannelTable channels(names);
        const platform::Directory directory(names, dir / "in.bas");
        channels.OpenInput(kInput, directory, "in.bas");
        std::remove((dir / "out").c_str());
        platform::WorkFile out(channels, directory, "out");
        out.Keep();
        channels.AttachOutput(kWork, out.fd());
        LineReader reader(channels.Input(kInput));
        CountProgress progress;
        const LineCounts counts = FilterLines(reader, channels.Output(kWork), progress, mode);
        channels.CloseAll();
        EXPECT_TRUE(ReadFile(dir / "out") == expected) << unusual;
        if (mode == CommentMode::kMarked) {
          EXPECT_EQ(dropped, marked_dropped);
        }
        EXPECT_GT(dropped, 0);
        EXPECT_EQ(progress.dropped, dropped);
        EXPECT_EQ(counts.dropped, dropped);
        EXPECT_GT(cut, 0);
        EXPECT_EQ(counts.cut, cut);
        EXPECT_EQ(reader.consumed(), static_cast<int64_t>(text.size()));
      }
    }
  }
}

// The whole loop on a file of text, by mode; gives what it writes.
std::string StripText(const std::string& text, CommentMode mode) {
  TempDir dir;
  WriteFile(dir / "in.bas", text);
  platform::DosNames names;
  platform::ChannelTable channels(names);
  const platform::Directory directory(names, dir / "in.bas");
  channels.OpenInput(kInput, directory, "in.bas");
  platform::WorkFile out(channels, directory, "out");
  out.Keep();
  channels.AttachOutput(kWork, out.fd());
  LineReader reader(channels.Input(kInput));
  CountProgress progress;
  FilterLines(reader, channels.Output(kWork), progress, mode);
  channels.CloseAll();
  return ReadFile(dir / "out");
}

struct LineEndCase {
  std::string text;
  std::string marked;  // what the default rule writes
  std::string all;     // what --all writes
};

const LineEndCase kLineEndCases[] = {
    {"A = 1\n", "A = 1\n", "A = 1\n"},          // kept
    {"A = 1 ' c\n", "A = 1\n", "A = 1\n"},      // cut
    {" ' c\nB\n", "B\n", "B\n"},                // dropped, with its end
    {"10 ' c\nB\n", "10 '\nB\n", "10 '\nB\n"},  // a line number's empty comment
    {"'c\nX = 1 'c\n10'c\n", "'c\nX = 1 'c\n10'c\n", "X = 1\n10 '\n"},
    {"X ' $DYNAMIC\nREM it's\n", "X ' $DYNAMIC\nREM it's\n", "X ' $DYNAMIC\n"},
    {"10 REM x\nX: REM y\r\n", "10 REM x\nX: REM y\r\n", "10 '\nX:\r\n"},  // REM statements
    {"\n\n\r\n\n", "\n\n\r\n\n", "\n\n\r\n\n"},                            // empty lines
    {"A ' x\nB ' y\r\nC\n", "A\nB\r\nC\n", "A\nB\r\nC\n"},                 // CR LF after an LF line
    {"A\n\rB\n", "A\n\r\nB\n", "A\n\r\nB\n"},                              // a lone CR gives CR LF
    {"A\rB ' c\r", "A\r\nB\r\n", "A\r\nB\r\n"},
    // The last line without an end takes the end of the line before it.
    {"A\nB ' c", "A\nB\n", "A\nB\n"},
    {"A\r\nB ' c", "A\r\nB\r\n", "A\r\nB\r\n"},
    {"A\rB", "A\r\nB\r\n", "A\r\nB\r\n"},
    {"A\n ' c\r\nB", "A\nB\r\n", "A\nB\r\n"},                  // the line before it was dropped
    {"A\nB ' c\x1a", "A\nB\n", "A\nB\n"},                      // ended by the end-of-file mark
    {"B ' c", "B\r\n", "B\r\n"},                               // the only line
    {std::string("A\0B ' c\nC\n", 10), "AB\nC\n", "AB\nC\n"},  // NUL
};

TEST(PlainLines, EachLineKeepsItsEnd) {
  for (const LineEndCase& c : kLineEndCases) {
    EXPECT_EQ(StripText(c.text, CommentMode::kMarked), c.marked) << testing::PrintToString(c.text);
    EXPECT_EQ(StripText(c.text, CommentMode::kAll), c.all) << testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace strip
