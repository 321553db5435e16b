// The screen model: line ends, scrolling, the past-right-edge cursor, the fit
// rule, colours, and the code page 437 and palette tables that show it.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"
#include "console/palette.h"

namespace {

using platform::Cursor;
using platform::Screen;

// Row r holds the letter 'A' + r - 1 in column 1.
Screen LetteredScreen() {
  Screen screen;
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    // Each row gets its own Locate and a single letter in column 1, so no write wraps and nothing
    // scrolls, even on row 25, which ends up holding 'Y'.
    screen.Locate(row, 1);
    screen.WritePicture(std::string(1, static_cast<char>('A' + row - 1)));
  }
  // Set after the letters are written, so a blank cell in 3 on 5 can only come from a later fill
  // with the pen's colours.
  screen.SetColour(3, 5);
  return screen;
}

struct ScrollCase {
  const char* what;
  Cursor start;
  const char* picture;  // written without the fit rule; "" for none
  bool line_end;
  Cursor cursor;
  // True when rows 1 to 24 are expected to have moved up by one; row 25 stays put in either case.
  bool scrolled;
};

// Take {24, 80} with "xy": x fills column 80 and leaves the cursor past the edge, y then needs a
// new row, rows 1 to 24 scroll, y lands at 24,1 and the cursor at 24,2.
const ScrollCase kScrollCases[] = {
    {"line end on row 23", {23, 5}, "", true, {24, 1}, false},
    {"line end on row 24", {24, 5}, "", true, {24, 1}, true},
    {"line end on row 25", {25, 5}, "", true, {24, 1}, true},
    {"past column 80 of row 23", {23, 80}, "xy", false, {24, 2}, false},
    {"past column 80 of row 24", {24, 80}, "xy", false, {24, 2}, true},
    {"column 80 of row 25 waits past the edge", {25, 80}, "x", false, {25, 81}, false},
    {"line end past the edge moves one row", {5, 80}, "x", true, {6, 1}, false},
    {"line end past the edge of row 24 scrolls once", {24, 80}, "x", true, {24, 1}, true},
};

TEST(Screen, LineEndsAndWrapsScrollRowsOneTo24Only) {
  for (const ScrollCase& c : kScrollCases) {
    Screen screen = LetteredScreen();
    screen.Locate(c.start.row, c.start.column);
    screen.WritePicture(c.picture);
    if (c.line_end) screen.LineEnd();
    EXPECT_EQ(screen.pen().cursor, c.cursor) << c.what;
    // Row 2's 'B' reaches row 1 after exactly one scroll; a second one would bring 'C'.
    EXPECT_EQ(screen.At(1, 1).code, c.scrolled ? 'B' : 'A') << c.what;
    EXPECT_EQ(screen.At(25, 1).code, 'Y') << c.what;
    if (!c.scrolled) continue;
    EXPECT_EQ(screen.At(23, 1).code, 'X') << c.what;
    // After a line end the whole of row 24 is blank, but after a wrap y stands in column 1, so the
    // look is at column 3, clear of the text.
    const platform::Cell freed = screen.At(24, c.line_end ? 1 : 3);
    EXPECT_EQ(freed, (platform::Cell{' ', {3, 5}})) << c.what;
  }
}

// Filling column 80 does not move to the next row by itself; the move waits until another
// character arrives.
TEST(Screen, PastTheRightEdgeTheNextCharacterGoesToTheNextRow) {
  Screen screen;
  screen.Locate(3, 79);
  screen.WritePicture("ab");
  EXPECT_EQ(screen.pen().cursor, (Cursor{3, platform::kPastRightEdge}));
  screen.WritePicture("c");
  EXPECT_EQ(screen.At(3, 80).code, 'b');
  EXPECT_EQ(screen.At(4, 1).code, 'c');
  EXPECT_EQ(screen.pen().cursor, (Cursor{4, 2}));
}

struct FitCase {
  const char* what;
  Cursor start;
  int length;
  // Chooses WritePicture, which wraps wherever the edge falls, over Write, which applies the fit
  // rule.
  bool picture;
  Cursor first;  // where the first character lands
  Cursor cursor;
};

// From column 23 there are 80 - 23 + 1 = 58 cells left, so 58 characters stay and end at 81, while
// 59 start on row 18 and end at 60. A text of 100 from column 1 gains nothing by moving, so it
// fills row 5 and puts 20 on row 6.
const FitCase kFitCases[] = {
    {"fits exactly", {17, 23}, 58, false, {17, 23}, {17, 81}},
    {"one too long", {17, 23}, 59, false, {18, 1}, {18, 60}},
    {"whole row from column 1", {5, 1}, 80, false, {5, 1}, {5, 81}},
    {"longer than a row from column 1", {5, 1}, 100, false, {5, 1}, {6, 21}},
    {"longer than a row elsewhere", {5, 2}, 100, false, {6, 1}, {7, 21}},
    {"last column takes one", {5, 80}, 1, false, {5, 80}, {5, 81}},
    {"picture runs on", {19, 1}, 83, true, {19, 1}, {20, 4}},
    {"picture ignores the room", {19, 75}, 10, true, {19, 75}, {20, 5}},
    {"empty text", {9, 70}, 0, false, {9, 70}, {9, 70}},
};

TEST(Screen, FitRuleStartsATooLongPlainTextOnTheNextRow) {
  for (const FitCase& c : kFitCases) {
    Screen screen;
    screen.Locate(c.start.row, c.start.column);
    std::string text(static_cast<size_t>(c.length), 'y');
    // Only the first character differs, so finding 'x' at a cell proves the text began there and
    // did not merely pass over it.
    if (!text.empty()) text[0] = 'x';
    if (c.picture)
      screen.WritePicture(text);
    else
      screen.Write(text);
    if (c.length > 0) {
      EXPECT_EQ(screen.At(c.first.row, c.first.column).code, 'x') << c.what;
    }
    EXPECT_EQ(screen.pen().cursor, c.cursor) << c.what;
  }
}

// The pending wrap and the fit rule both ask for a new row here; doing both would put y on row 6.
TEST(Screen, FitRuleFromPastTheEdgeGivesOneLineEnd) {
  Screen screen;
  screen.Locate(4, 80);
  screen.Write("x");
  screen.Write("yz");
  EXPECT_EQ(screen.At(5, 1).code, 'y');
  EXPECT_EQ(screen.pen().cursor, (Cursor{5, 3}));
}

TEST(Screen, ColoursAndPlacesOutOfRangeAreRefused) {
  Screen screen;
  EXPECT_EQ(screen.pen().colours, (platform::Colours{7, 0}));
  EXPECT_TRUE(screen.SetColour(31, 15));
  EXPECT_FALSE(screen.SetColour(32, 0));
  // The foreground 0 is valid by itself, so the pen check below also shows that a refused pair is
  // not half applied.
  EXPECT_FALSE(screen.SetColour(0, 16));
  EXPECT_EQ(screen.pen().colours, (platform::Colours{31, 15}));
  EXPECT_TRUE(screen.Locate(25, 80));
  for (const Cursor refused : {Cursor{0, 1}, Cursor{26, 1}, Cursor{1, 0}, Cursor{1, 81}})
    EXPECT_FALSE(screen.Locate(refused.row, refused.column));
  EXPECT_EQ(screen.pen().cursor, (Cursor{25, 80}));
}

TEST(Screen, ClearFillsWithTheColoursInForceAndHomesTheCursor) {
  Screen screen;
  screen.Locate(10, 10);
  screen.WritePicture("abc");
  screen.SetColour(14, 4);
  screen.Clear();
  EXPECT_EQ(screen.pen().cursor, (Cursor{1, 1}));
  // This cell held 'b' in the starting colours, whereas 25,80 was never written; both must take
  // the new fill.
  EXPECT_EQ(screen.At(10, 11), (platform::Cell{' ', {14, 4}}));
  EXPECT_EQ(screen.At(25, 80), (platform::Cell{' ', {14, 4}}));
}

TEST(Screen, OnlyWrittenRowsAreDirty) {
  Screen screen;
  screen.Clear();
  EXPECT_TRUE(screen.RowDirty(25));
  // Clear has marked rows dirty, so the marks are taken first; otherwise the loop below could not
  // tell which rows the write touched.
  screen.TakeDirty();
  EXPECT_FALSE(screen.AnyDirty());
  screen.Locate(7, 80);
  // The a fills column 80 of row 7 and the b wraps to row 8, so one write marks two rows.
  screen.WritePicture("ab");
  for (int row = 1; row <= platform::kScreenRows; ++row)
    EXPECT_EQ(screen.RowDirty(row), row == 7 || row == 8) << row;
}

TEST(Cp437, GlyphsOfThePcIncludingItsGraphicControls) {
  const std::pair<uint8_t, char32_t> kGlyphs[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x0D, U'\u266A'}, {0x1B, U'\u2190'}, {'A', U'A'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {176, U'\u2591'},  {178, U'\u2593'},
      {196, U'\u2500'},  {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& [code, unicode] : kGlyphs)
    EXPECT_EQ(platform::Cp437ToUnicode(code), unicode) << int{code};
  // The three codes checked here take three, two and one bytes in UTF-8.
  EXPECT_EQ(platform::Cp437Utf8(196), "\xE2\x94\x80");
  EXPECT_EQ(platform::Cp437Utf8(0x82), "\xC3\xA9");
  EXPECT_EQ(platform::Cp437Utf8('z'), "z");
}

TEST(Cp437, EveryCodeHasAPrintableAsciiStandIn) {
  for (int code = 0; code < 256; ++code) {
    const char c = platform::Cp437AsciiStandIn(static_cast<uint8_t>(code));
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << code;
    if (code >= 0x20 && code < 0x7F) {
      EXPECT_EQ(c, code);
    }
  }
  EXPECT_EQ(platform::Cp437AsciiStandIn(196), '-');
  EXPECT_EQ(platform::Cp437AsciiStandIn(176), '.');
  EXPECT_EQ(platform::Cp437AsciiStandIn(178), '#');
}

TEST(Palette, PcColoursInPcOrderAsSgr) {
  // black blue green cyan red magenta brown grey, then the bright ones
  const int kForeground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(platform::ForegroundSgr(colour), kForeground[colour]) << colour;
    // Adding 16 to a foreground keeps its colour number; the blink it stands for is a separate SGR
    // 5, seen in the string below.
    EXPECT_EQ(platform::ForegroundSgr(colour + 16), kForeground[colour]) << colour;
    // Backgrounds fold to the eight dark colours: 9 becomes 1, and 34 + 10 gives 44.
    EXPECT_EQ(platform::BackgroundSgr(colour), kForeground[colour % 8] + 10) << colour;
  }
  std::string sgr;
  platform::AppendSgr(sgr, {31, 0});
  platform::AppendSgr(sgr, {13, 9});
  // Foreground 31 is 15 plus blink, hence 5 and 97. The second sequence starts with 0, which
  // resets the blink before 95 and 44 are set.
  EXPECT_EQ(sgr, "\x1b[0;5;97;40m\x1b[0;95;44m");
}

}  // namespace
