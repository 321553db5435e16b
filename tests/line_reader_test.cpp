#include "strip/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/channels.h"
#include "host/failure.h"
#include "support/temp_dir.h"

namespace strip {
namespace {

using platform::ChannelNumber::kInput;
using testing_support::TempDir;
using testing_support::WriteFile;

struct Read {
  std::vector<std::string> lines;
  int64_t consumed;
};

Read ReadAll(const std::string& bytes) {
  TempDir dir;
  WriteFile(dir / "in.bas", bytes);
  platform::DosNames names;
  platform::ChannelTable channels(names);
  channels.OpenInput(kInput, dir / "in.bas");
  LineReader reader(channels.Input(kInput));
  Read read;
  while (!reader.AtEnd()) read.lines.emplace_back(reader.ReadLine());
  read.consumed = reader.consumed();
  return read;
}

struct ReaderCase {
  std::string bytes;
  std::vector<std::string> lines;
  int64_t consumed;
};

const ReaderCase kReaderCases[] = {
    {"", {}, 0},
    {"A\r\nB\r\n", {"A", "B"}, 6},
    {"A\rB\r", {"A", "B"}, 4},
    {"A\nB\n", {"A", "B"}, 4},
    {"A\n\rB", {"A", "", "B"}, 4},
    {"A\r\n\r\nB", {"A", "", "B"}, 6},
    {"last", {"last"}, 4},
    {std::string("N\0U\0L\r\n", 7), {"NUL"}, 7},
    {"A\r\n\x1a\r\n\x1a", {"A"}, 3},
    {"\x1a\x1a\x1a", {}, 0},
    {std::string("A\x1a \t\0\r\n", 7), {"A"}, 1},
};

TEST(LineReader, SplitsLinesByTheirEnds) {
  for (const ReaderCase& c : kReaderCases) {
    const Read read = ReadAll(c.bytes);
    EXPECT_EQ(read.lines, c.lines) << testing::PrintToString(c.bytes);
    EXPECT_EQ(read.consumed, c.consumed) << testing::PrintToString(c.bytes);
  }
}

TEST(LineReader, GivesEachLineTheEndItIsWrittenWith) {
  struct EndCase {
    std::string bytes;
    std::vector<std::string> ends;
  };
  const EndCase cases[] = {
      {"A\nB\r\nC\rD\n", {"\n", "\r\n", "\r\n", "\n"}},
      {"A\nB", {"\n", "\n"}},
      {"A\r\nB", {"\r\n", "\r\n"}},
      {"A\rB\x1a", {"\r\n", "\r\n"}},
      {"B", {"\r\n"}},
      {std::string("A\n\0B", 4), {"\n", "\n"}},
  };
  for (const EndCase& c : cases) {
    TempDir dir;
    WriteFile(dir / "in.bas", c.bytes);
    platform::DosNames names;
    platform::ChannelTable channels(names);
    channels.OpenInput(kInput, dir / "in.bas");
    LineReader reader(channels.Input(kInput));
    std::vector<std::string> ends;
    while (!reader.AtEnd()) {
      reader.ReadLine();
      ends.emplace_back(reader.LineEnd());
    }
    EXPECT_EQ(ends, c.ends) << testing::PrintToString(c.bytes);
  }
}

TEST(LineReader, OnlyPaddingMayFollowTheEndMark) {
  struct Tail {
    std::string bytes;
    bool padding;
  };
  const Tail tails[] = {
      {"", true},
      {std::string("\x1a\r\n \t\0", 6), true},
      {"\x1a\x1a\x1a", true},
      {"\r\nB", false},
      {"\x7f", false},
      {"\xff", false},
      {"\x0c", false},
  };
  for (const Tail& tail : tails) {
    EXPECT_EQ(OnlyPadding(tail.bytes), tail.padding) << testing::PrintToString(tail.bytes);
    try {
      EXPECT_EQ(ReadAll("A\r\n\x1a" + tail.bytes).lines, std::vector<std::string>{"A"});
      EXPECT_TRUE(tail.padding) << testing::PrintToString(tail.bytes);
    } catch (const platform::Failure& failure) {
      EXPECT_FALSE(tail.padding) << testing::PrintToString(tail.bytes);
      EXPECT_EQ(failure.number, platform::FailureNumber::kInputPastEndOfFile);
    }
  }
}

TEST(LineReader, LineEndsAcrossBufferRefills) {
  // Lines whose ends straddle the read buffer's edges come out whole.
  std::string bytes;
  std::vector<std::string> lines;
  for (int i = 0; bytes.size() < 1'200'000; ++i) {
    lines.push_back(std::string(static_cast<size_t>(i % 300), 'a' + i % 26));
    bytes += lines.back() + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n");
  }
  const Read read = ReadAll(bytes);
  EXPECT_EQ(read.lines, lines);
  EXPECT_EQ(read.consumed, static_cast<int64_t>(bytes.size()));
}

TEST(LineReader, HoldsLinesUpToTheStringLimit) {
  const std::string longest(kMaxLineLength, 'x');
  EXPECT_EQ(ReadAll(longest + "\r\n").lines, std::vector<std::string>{longest});
  const std::string with_nul = longest.substr(0, 100) + '\0' + longest.substr(100);
  EXPECT_EQ(ReadAll(with_nul).lines, std::vector<std::string>{longest});
  try {
    ReadAll(longest + "x\r\n");
    ADD_FAILURE() << "a line of 32768 bytes was read";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.number, platform::FailureNumber::kOutOfStringSpace);
  }
}

}  // namespace
}  // namespace strip
