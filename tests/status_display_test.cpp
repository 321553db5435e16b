// The display steps drawn into the screen model, checked against the screen
// map; the progress arithmetic as tables.
#include "strip/status_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/screen_map.h"

namespace {

using testing_support::Draw;
using testing_support::ExpectScreen;
using testing_support::FromModel;
using testing_support::Repeat;
using testing_support::ScreenText;
using testing_support::StartScreen;

constexpr const char* kDate = "03-07-2024";

TEST(Progress, SizeBlocksRoundUp) {
  const std::pair<int64_t, int64_t> kCases[] = {
      {0, 0},
      {1, 1},
      {64, 1},
      {128, 1},
      {129, 2},
      {191, 2},
      {192, 2},
      {320, 3},
      {448, 4},
      {1'000'000, 7813},
      {int64_t{1} << 40, int64_t{1} << 33},
  };
  for (const auto& [size, blocks] : kCases) EXPECT_EQ(strip::SizeBlocks(size), blocks) << size;
}

TEST(Progress, PercentEndsAtExactly100) {
  struct Case {
    int64_t read_blocks, file_size, percent;
  };
  const Case kCases[] = {
      {1, 1, 100},
      {1, 128, 100},
      {1, 129, 50},
      {2, 129, 100},
      {2, 192, 100},
      {3, 320, 100},
      {1, 101 * 128, 0},
      {2, 150 * 128, 1},
      {7813, 1'000'000, 100},
      {int64_t{1} << 33, int64_t{1} << 40, 100},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(strip::Percent(c.read_blocks, strip::SizeBlocks(c.file_size)), c.percent)
        << c.read_blocks << " of " << c.file_size;
}

TEST(Progress, BarLengthAtTheThresholds) {
  const std::pair<int, int> kCases[] = {
      {0, 1},   {3, 1},   {4, 2},   {7, 2},    {8, 3},    {70, 20},
      {71, 21}, {96, 28}, {99, 28}, {100, 29}, {150, 29}, {200, 29},
  };
  for (const auto& [percent, cells] : kCases)
    EXPECT_EQ(strip::BarLength(percent), cells) << percent;
}

TEST(Progress, BarLengthIsTheSinglePrecisionQuotient) {
  for (int percent = 0; percent <= 200; ++percent) {
    const int by_float = std::min(29, static_cast<int>(std::floor(percent / 3.55f)) + 1);
    EXPECT_EQ(strip::BarLength(percent), by_float) << percent;
  }
}

TEST(Progress, DateIsMonthDayYear) {
  EXPECT_EQ(strip::DateText(3, 7, 2024), "03-07-2024");
  EXPECT_EQ(strip::DateText(12, 31, 1999), "12-31-1999");
}

// A display on a model of its own, never on a terminal.
struct Model {
  platform::Screen screen;
  strip::StatusDisplay display{screen};
};

TEST(StatusDisplay, UsageIsThreeLinesAtTheCursor) {
  Model model;
  model.display.ShowUsage();
  ScreenText expected;
  Draw(expected, 2, 1, "Syntax :   C>KLOVET <Filename.Ext>", ' ');
  expected.cursor_row = 4;
  expected.cursor_column = 1;
  ExpectScreen(FromModel(model.screen), expected, "usage");
}

TEST(StatusDisplay, StartScreenForNamesOfEveryLength) {
  for (const int length : {8, 47, 48, 58, 59, 80, 100}) {
    const std::string name = Repeat(length - 4, 'N') + ".BAS";
    Model model;
    model.display.DrawStartScreen(name, kDate);
    ExpectScreen(FromModel(model.screen), StartScreen(name, kDate), "name of " + name);
  }
}

TEST(StatusDisplay, NotFoundBlinksOnRow9) {
  Model model;
  model.display.DrawStartScreen("GONE.BAS", kDate);
  model.display.ShowNotFound();
  ScreenText expected = StartScreen("GONE.BAS", kDate);
  Draw(expected, 9, 34, "File Not Found", 'B');
  expected.cursor_row = 10;
  expected.cursor_column = 1;
  ExpectScreen(FromModel(model.screen), expected, "not found");
}

// Row 19 and the counter after a run of lines, each line as (read blocks,
// dropped or not).
struct RunCase {
  const char* what;
  int64_t file_size;
  std::vector<std::pair<int64_t, bool>> lines;
  std::string row19;
  std::string colours19;
  std::string row9;
  std::string colours9;
  int cursor_row, cursor_column;
};

const std::string kTrack = Repeat(29, '.');

const RunCase kRunCases[] = {
    {"empty file",
     0,
     {},
     "File Size :       0" + Repeat(32, ' ') + kTrack,
     Repeat(20, 'M') + Repeat(31, ' ') + Repeat(29, 'Y'),
     "",
     "",
     19,
     21},
    {"one short line",
     9,
     {{1, false}},
     "File Size :       9    Pos    1     100% Complete  " + Repeat(29, '#'),
     Repeat(20, 'M') + "   " + Repeat(9, 'P') + "    " + Repeat(13, 'c') + "  " + Repeat(29, 'R'),
     "",
     "",
     19,
     80},
    {"first line of a large file, then a dropped line",
     101 * 128,
     {{1, false}, {1, true}},
     "File Size :  12,928    Pos    1       0% Complete  #" + Repeat(28, '.'),
     Repeat(20, 'M') + "   " + Repeat(9, 'P') + "    " + Repeat(13, 'c') + "  R" + Repeat(28, 'Y'),
     Repeat(33, ' ') + "Rem lines :  1",
     Repeat(33, ' ') + Repeat(15, 'R'),
     10,
     1},
    {"dropped then kept at the same percentage",
     10 * 128,
     {{3, true}, {3, false}},
     "File Size :   1,280    Pos    3      30% Complete  " + Repeat(9, '#') + Repeat(20, '.'),
     Repeat(20, 'M') + "   " + Repeat(9, 'P') + "    " + Repeat(13, 'c') + "  " + Repeat(9, 'R') +
         Repeat(20, 'Y'),
     Repeat(33, ' ') + "Rem lines :  1",
     Repeat(33, ' ') + Repeat(15, 'R'),
     19,
     61},
    {"seven-digit size, five-digit position",
     2'000'000,
     {{12345, false}},
     "File Size : %2,000,000 Pos %12345    79% Complete",
     "",
     "",
     "",
     19,
     75},
};

TEST(StatusDisplay, StatusRowAndCounterAfterLines) {
  for (const RunCase& c : kRunCases) {
    Model model;
    model.display.DrawStartScreen("PROG.BAS", kDate);
    model.display.DrawStatusRow(c.file_size);
    int64_t dropped = 1;
    for (const auto& [blocks, drop] : c.lines) {
      model.display.ShowPosition(blocks);
      model.display.ShowProgress(blocks, c.file_size);
      if (drop) model.display.ShowDropped(dropped++);
    }
    model.display.Sync();
    const ScreenText actual = FromModel(model.screen);
    if (c.colours19.empty()) {
      EXPECT_EQ(actual.Text(19).substr(0, c.row19.size()), c.row19) << c.what;
    } else {
      ScreenText expected = StartScreen("PROG.BAS", kDate);
      expected.text[18] = c.row19;
      expected.colours[18] = c.colours19;
      expected.text[8] = c.row9;
      expected.colours[8] = c.colours9;
      expected.cursor_row = c.cursor_row;
      expected.cursor_column = c.cursor_column;
      ExpectScreen(actual, expected, c.what);
    }
    EXPECT_EQ(actual.cursor_row, c.cursor_row) << c.what;
    EXPECT_EQ(actual.cursor_column, c.cursor_column) << c.what;
  }
}

TEST(StatusDisplay, CounterGrowsFromColumn46) {
  Model model;
  model.display.DrawStartScreen("PROG.BAS", kDate);
  for (const int64_t count : {1, 9, 10, 12345, 40000}) {
    model.display.ShowDropped(count);
    model.display.Sync();
    const std::string digits = std::to_string(count);
    const ScreenText actual = FromModel(model.screen);
    EXPECT_EQ(actual.Text(9), Repeat(33, ' ') + "Rem lines :  " + digits);
    // The trailing blank of the number is in the counter's colours too.
    EXPECT_EQ(actual.Colours(9), Repeat(33, ' ') + Repeat(14 + digits.size(), 'R'));
    EXPECT_EQ(model.screen.pen().cursor, (platform::Cursor{10, 1}));
  }
}

TEST(StatusDisplay, AWidePositionIsCoveredByThePercentage) {
  // "Pos %100000001 " runs to column 38; the percentage is written over it.
  Model model;
  const int64_t size = int64_t{200'000'000'000};
  model.display.DrawStartScreen("PROG.BAS", kDate);
  model.display.DrawStatusRow(size);
  for (const int64_t blocks : {100'000'000, 100'000'001}) {
    model.display.ShowPosition(blocks);
    model.display.ShowProgress(blocks, size);
    model.display.Sync();
    const ScreenText actual = FromModel(model.screen);
    EXPECT_EQ(actual.Text(19).substr(36, 13), "  6% Complete") << blocks;
    EXPECT_EQ(actual.Colours(19).substr(36, 13), std::string(13, 'c')) << blocks;
  }
}

TEST(StatusDisplay, UnchangedValuesLeaveTheCellsAlone) {
  Model model;
  model.display.DrawStartScreen("PROG.BAS", kDate);
  model.display.DrawStatusRow(1000 * 128);
  model.display.ShowPosition(5);
  model.display.ShowProgress(5, 1000 * 128);
  model.display.Sync();
  const platform::Pen after = model.screen.pen();
  model.display.ShowDropped(1);
  model.display.Sync();
  model.screen.TakeDirty();
  // Same position; then a new position at the same percentage.
  for (const int64_t blocks : {5, 6}) {
    model.display.ShowPosition(5);
    model.display.ShowProgress(blocks, 1000 * 128);
    model.display.Sync();
    EXPECT_FALSE(model.screen.AnyDirty()) << blocks;
    EXPECT_EQ(model.screen.pen().cursor, after.cursor) << blocks;
    EXPECT_EQ(model.screen.pen().colours, after.colours) << blocks;
  }
  model.display.ShowPosition(6);
  model.display.Sync();
  EXPECT_TRUE(model.screen.RowDirty(19));
}

}  // namespace
