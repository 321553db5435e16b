// The built klovet in a real 80x25 pseudo-terminal, its output fed into a
// terminal emulator: the cells, colours and cursor the user sees, checked
// against the screen map.
#ifdef KLOVET_HAVE_VTERM

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "strip/options.h"
#include "support/pty_run.h"
#include "support/screen_map.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace {

using testing_support::Draw;
using testing_support::EmulatedTerminal;
using testing_support::ExpectScreen;
using testing_support::PtyOptions;
using testing_support::Repeat;
using testing_support::RunInPty;
using testing_support::ScreenText;
using testing_support::StartScreen;
using testing_support::TempDir;
using testing_support::TodayText;
using testing_support::WriteFile;

// Replaces a whole row with a picture of its text and its colour letters.
void SetRow(ScreenText& screen, int row, const std::string& text, const std::string& colours) {
  screen.text[row - 1] = testing_support::TrimRight(text);
  screen.colours[row - 1] = testing_support::TrimRight(colours);
}

// The terminal's rows move up one, a blank row of its columns in its own
// colours coming in at the bottom.
void ScrollUp(ScreenText& screen, int columns) {
  screen.text.erase(screen.text.begin());
  screen.text.push_back("");
  screen.colours.erase(screen.colours.begin());
  screen.colours.push_back(Repeat(columns, '?'));
}

// Replaces rows from row on with text as the terminal wraps it at 80
// columns, in the shell's colours; returns the row after it.
int SetWrapped(ScreenText& screen, int row, const std::string& text) {
  for (size_t from = 0; from < text.size(); from += 80, ++row) {
    const std::string part = text.substr(from, 80);
    SetRow(screen, row, part, Repeat(static_cast<int>(part.size()), '?'));
  }
  return row;
}

void SetCursor(ScreenText& screen, int row, int column) {
  screen.cursor_row = row;
  screen.cursor_column = column;
}

// What the shell writes next lands at (row, column) in its own colours.
void ExpectShellTextAt(EmulatedTerminal& terminal, int row, int column, const std::string& what) {
  terminal.Feed("Z");
  const testing_support::TerminalCell cell = terminal.At(row, column);
  EXPECT_EQ(cell.character, U'Z') << what;
  EXPECT_EQ(cell.foreground, -1) << what;
  EXPECT_EQ(cell.background, -1) << what;
}

// A run leaves the cursor on the row below the picture's last, the notice on
// row 23.
constexpr int kBelowThePicture = 24;

// "PRINT 1", 9 bytes: one block, so 100 % and the full bar at once.
constexpr const char* kOneLine = "PRINT 1\r\n";

const std::string kRule = Repeat(80, '-');
const std::string kRuleColours = Repeat(80, 'W');

TEST(ScreenEndToEnd, UsageLinesAtTheTerminalsCursor) {
  TempDir dir;
  const auto run = RunInPty(dir.path(), {});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "") << "a drawn screen adds nothing on stderr";
  EmulatedTerminal terminal(25, 80);
  terminal.Feed(run.output);
  ScreenText expected;
  for (int row = 1; row <= 25; ++row) Draw(expected, row, 1, Repeat(80, ' '), '?');
  Draw(expected, 2, 1, "Syntax :   C>KLOVET <Filename.Ext>", ' ');
  SetCursor(expected, 4, 1);
  ExpectScreen(terminal.Read(), expected, "usage");
  ExpectShellTextAt(terminal, 4, 1, "usage");
}

TEST(ScreenEndToEnd, MissingFileBlinksWithATone) {
  TempDir dir;
  const auto run = RunInPty(dir.path(), {"gone.bas"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "") << "a drawn screen adds nothing on stderr";
  EmulatedTerminal terminal(25, 80);
  terminal.Feed(run.output);
  ScreenText expected = StartScreen("GONE.BAS", TodayText());
  //                    1        10        20        30        40        50
  SetRow(expected, 9, "                                 File Not Found",
         /*        */ "                                 BBBBBBBBBBBBBB");
  SetCursor(expected, kBelowThePicture, 1);
  ExpectScreen(terminal.Read(), expected, "missing file");
  EXPECT_EQ(terminal.bells(), 1);
  EXPECT_EQ(terminal.At(2, 1).character, U'\u2500');
  ExpectShellTextAt(terminal, kBelowThePicture, 1, "missing file");
}

TEST(ScreenEndToEnd, EmptyFileShowsSizeZeroAndTheEmptyTrack) {
  TempDir dir;
  WriteFile(dir / "empty.bas", "");
  const auto run = RunInPty(dir.path(), {"empty.bas"});
  EXPECT_EQ(run.status, 0);
  EmulatedTerminal terminal(25, 80);
  terminal.Feed(run.output);
  ScreenText expected = StartScreen("EMPTY.BAS", TodayText());
  SetRow(expected, 19,
         "File Size :       0                                .............................",
         "MMMMMMMMMMMMMMMMMMMM                               YYYYYYYYYYYYYYYYYYYYYYYYYYYYY");
  SetCursor(expected, kBelowThePicture, 1);
  ExpectScreen(terminal.Read(), expected, "empty file");
  EXPECT_EQ(terminal.At(19, 52).character, U'\u2591');
  ExpectShellTextAt(terminal, kBelowThePicture, 1, "empty file");
}

struct DroppedCase {
  const char* what;
  std::string input;
  std::vector<std::string> options = {};
};

const DroppedCase kDroppedCases[] = {
    {"last line kept", "10 PRINT \"HI\" ' greet\r\n ' comment\r\n    ' indented\r\nX = 1\r\n"},
    {"last line dropped", "10 PRINT \"HI\" ' greet\r\n ' comment\r\n    ' indented\r\n"},
    // A number that already has its empty comment is not counted again.
    {"--all, a kept empty comment", "10 '\r\n'header\r\n20'c\r\nX = 1 'c\r\n", {"--all"}},
};

TEST(ScreenEndToEnd, DroppedLinesAreCountedOnRow9) {
  for (const DroppedCase& c : kDroppedCases) {
    TempDir dir;
    WriteFile(dir / "prog.bas", c.input);
    std::vector<std::string> arguments = c.options;
    arguments.push_back("prog.bas");
    const auto run = RunInPty(dir.path(), arguments);
    EXPECT_EQ(run.status, 0) << c.what;
    EmulatedTerminal terminal(25, 80);
    terminal.Feed(run.output);
    ScreenText expected = StartScreen("PROG.BAS", TodayText());
    SetRow(expected, 9, "                                 Rem lines :  2",
           /*        */ "                                 RRRRRRRRRRRRRRR");
    const std::string size = std::to_string(c.input.size());
    SetRow(expected, 19,
           "File Size :      " + size + "    Pos    1     100% Complete  " + Repeat(29, '#'),
           "MMMMMMMMMMMMMMMMMMMM   PPPPPPPPP    ccccccccccccc  " + Repeat(29, 'R'));
    SetCursor(expected, kBelowThePicture, 1);
    ExpectScreen(terminal.Read(), expected, c.what);
    EXPECT_EQ(terminal.At(19, 80).character, U'\u2593') << c.what;
    ExpectShellTextAt(terminal, kBelowThePicture, 1, c.what);
  }
}

// The stale fill of a file's last 128-byte record after its Ctrl-Z gives
// the screen that blanks there give: the same size, position, percentage
// and count.
TEST(ScreenEndToEnd, ARecordsFillAfterTheCtrlZCountsAsPadding) {
  std::string text;
  for (int line = 1; text.size() < 600; ++line)
    text += std::to_string(line * 10) + (line % 4 == 0 ? " ' note\r\n" : " PRINT 1\r\n");
  text += "\x1a";
  const std::string stale = ",49,2,0,2,47\r\n3110 DATA 59,15 ' x\r\n";
  std::string fill;
  while (text.size() + fill.size() < 640) fill += stale;
  fill.resize(640 - text.size());
  ScreenText screens[2];
  for (int blanks = 0; blanks < 2; ++blanks) {
    TempDir dir;
    WriteFile(dir / "prog.bas", text + (blanks ? std::string(fill.size(), ' ') : fill));
    const auto run = RunInPty(dir.path(), {"prog.bas"});
    EXPECT_EQ(run.status, 0) << run.output;
    EmulatedTerminal terminal(25, 80);
    terminal.Feed(run.output);
    screens[blanks] = terminal.Read();
  }
  EXPECT_NE(screens[0].Text(19).find("File Size :     640    Pos    5     100%"), std::string::npos)
      << screens[0].Text(19);
  EXPECT_NE(screens[0].Text(9).find("Rem lines"), std::string::npos) << screens[0].Text(9);
  ExpectScreen(screens[0], screens[1], "a record's fill");
}

TEST(ScreenEndToEnd, CountGoesPast32767WithoutWrapping) {
  std::string input;
  for (int line = 0; line < 33000; ++line) input += " ' c\r\n";
  TempDir dir;
  WriteFile(dir / "prog.bas", input);
  const auto run = RunInPty(dir.path(), {"prog.bas"});
  EXPECT_EQ(run.status, 0);
  EmulatedTerminal terminal(25, 80);
  terminal.Feed(run.output);
  EXPECT_EQ(terminal.Read().Text(9), Repeat(33, ' ') + "Rem lines :  33000");
}

TEST(ScreenEndToEnd, NameOf59CharactersStartsOnTheRuleBelow) {
  TempDir dir;
  const std::string name = Repeat(55, 'n') + ".bas";
  WriteFile(dir / name, kOneLine);
  const auto run = RunInPty(dir.path(), {name});
  EXPECT_EQ(run.status, 0);
  EmulatedTerminal terminal(25, 80);
  terminal.Feed(run.output);
  ScreenText expected = StartScreen(Repeat(55, 'N') + ".BAS", TodayText());
  ASSERT_EQ(expected.Text(18), Repeat(55, 'N') + ".BAS" + Repeat(21, '-'));
  SetRow(expected, 19, "File Size :       9    Pos    1     100% Complete  " + Repeat(29, '#'),
         "MMMMMMMMMMMMMMMMMMMM   PPPPPPPPP    ccccccccccccc  " + Repeat(29, 'R'));
  SetCursor(expected, kBelowThePicture, 1);
  ExpectScreen(terminal.Read(), expected, "long name");
}

TEST(ScreenEndToEnd, FailureReportStartsAtTheCursor) {
  TempDir dir;
  // The input is a directory: it cannot be opened for reading.
  mkdir((dir / "prog.bas").c_str(), 0755);
  const auto run = RunInPty(dir.path(), {"prog.bas"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "") << "a drawn screen adds nothing on stderr";
  EmulatedTerminal terminal(25, 80);
  terminal.Feed(run.output);
  const ScreenText shown = terminal.Read();
  // CR LF after "PROG.BAS" on row 17, the report on row 18 in the shell's
  // colours over the rule, CR LF; then the cursor goes below the picture.
  const std::regex report(
      "Path/File access error in module KLOVET   at address [0-9A-F]{4}:[0-9A-F]{4}");
  const std::string text = shown.Text(18).substr(0, 62);
  EXPECT_TRUE(std::regex_match(text, report)) << text;
  ScreenText expected = StartScreen("PROG.BAS", TodayText());
  SetRow(expected, 18, text + kRule.substr(62), Repeat(62, '?') + kRuleColours.substr(62));
  SetCursor(expected, kBelowThePicture, 1);
  ExpectScreen(shown, expected, "failure report");
}

TEST(ScreenEndToEnd, SmallerTerminalShowsWhatFits) {
  TempDir dir;
  PtyOptions options;
  options.rows = 20;
  options.columns = 60;
  const auto run = RunInPty(dir.path(), {"gone.bas"}, options);
  EXPECT_EQ(run.status, 1);
  EmulatedTerminal terminal(20, 60);
  terminal.Feed(run.output);
  ScreenText expected = StartScreen("GONE.BAS", TodayText());
  Draw(expected, 9, 34, "File Not Found", 'B');
  expected.text.resize(20);
  expected.colours.resize(20);
  for (std::string& row : expected.text) row = testing_support::TrimRight(row.substr(0, 60));
  for (std::string& row : expected.colours) row = testing_support::TrimRight(row.substr(0, 60));
  // The picture fills the terminal: a line end below its last row moves it
  // up one row.
  ScrollUp(expected, 60);
  SetCursor(expected, 20, 1);
  ExpectScreen(terminal.Read(), expected, "20x60 terminal");
}

TEST(ScreenEndToEnd, ResizeDuringTheRunRedrawsWhole) {
  TempDir dir;
  std::string input;
  // Long enough that the run is still going when the terminal is resized.
  for (int line = 0; line < 6'000'000; ++line) input += "A = 1 ' cut\r\n";
  WriteFile(dir / "big.bas", input);
  PtyOptions options;
  options.resize_rows = 20;
  options.resize_columns = 60;
  const auto run = RunInPty(dir.path(), {"big.bas"}, options);
  EXPECT_EQ(run.status, 0);
  ASSERT_GT(run.resized_at, 0u);
  if (run.resized_at == run.output.size())
    GTEST_SKIP() << "the run ended before the terminal could be resized (a loaded machine)";
  EmulatedTerminal terminal(25, 80);
  terminal.Feed(std::string_view(run.output).substr(0, run.resized_at));
  terminal.Resize(20, 60);
  terminal.Feed(std::string_view(run.output).substr(run.resized_at));
  ScreenText expected = StartScreen("BIG.BAS", TodayText());
  Draw(expected, 19, 52, Repeat(29, '.'), 'Y');
  Draw(expected, 19, 1, "File Size : %78,000,000 ", 'M');
  Draw(expected, 19, 24, "Pos %609375 ", 'P');
  Draw(expected, 19, 37, "100% Complete", 'c');
  Draw(expected, 19, 52, Repeat(29, '#'), 'R');
  expected.text.resize(20);
  expected.colours.resize(20);
  for (std::string& row : expected.text) row = testing_support::TrimRight(row.substr(0, 60));
  for (std::string& row : expected.colours) row = testing_support::TrimRight(row.substr(0, 60));
  ScrollUp(expected, 60);
  SetCursor(expected, 20, 1);
  ExpectScreen(terminal.Read(), expected, "resized to 20x60");
}

TEST(ScreenEndToEnd, AsciiStandInsWhereTheCharsetIsNotUtf8) {
  TempDir dir;
  PtyOptions options;
  options.environment = {"TERM=xterm", "LANG=C"};
  const auto run = RunInPty(dir.path(), {"gone.bas"}, options);
  EmulatedTerminal terminal(25, 80);
  terminal.Feed(run.output);
  EXPECT_EQ(terminal.At(2, 1).character, U'-');
  EXPECT_EQ(terminal.At(9, 34).character, U'F');
  EXPECT_EQ(run.output.find('\xE2'), std::string::npos);
}

TEST(ScreenEndToEnd, NothingIsDrawnOnADumbTerminal) {
  TempDir dir;
  PtyOptions options;
  options.environment = {"TERM=dumb", "LANG=C.UTF-8"};
  const auto run = RunInPty(dir.path(), {"gone.bas"}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "klovet: gone.bas: File Not Found\n");
}

// The screen of each file in turn; the terminal ends with the last one's,
// and below it every file with its outcome.
TEST(ScreenEndToEnd, SeveralFilesEachGetAWholeRun) {
  TempDir dir;
  WriteFile(dir / "a.bas", kOneLine);
  WriteFile(dir / "b.bas", kOneLine);
  PtyOptions options;
  options.rows = 30;
  const auto run = RunInPty(dir.path(), {"a.bas", "gone.bas", "b.bas"}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "") << "a drawn screen adds nothing on stderr";
  const size_t a = run.output.find("A.BAS"), gone = run.output.find("GONE.BAS"),
               b = run.output.find("B.BAS", a + 1);
  ASSERT_NE(b, std::string::npos);
  EXPECT_LT(a, gone);
  EXPECT_LT(gone, b);
  EmulatedTerminal terminal(30, 80);
  terminal.Feed(run.output);
  EXPECT_EQ(terminal.bells(), 1);
  // The last file's screen as drawn, the list below it.
  ScreenText expected = StartScreen("B.BAS", TodayText());
  SetRow(expected, 19, "File Size :       9    Pos    1     100% Complete  " + Repeat(29, '#'),
         "MMMMMMMMMMMMMMMMMMMM   PPPPPPPPP    ccccccccccccc  " + Repeat(29, 'R'));
  expected.text.resize(30);
  expected.colours.resize(30);
  const std::string counts =
      ": 0 comment lines dropped, 0 comments cut, 0 of 9 bytes removed (0 %)";
  int row = SetWrapped(expected, kBelowThePicture, "klovet: a.bas" + counts);
  row = SetWrapped(expected, row, "klovet: gone.bas: File Not Found");
  row = SetWrapped(expected, row, "klovet: b.bas" + counts);
  SetCursor(expected, row, 1);
  ExpectScreen(terminal.Read(), expected, "the last of three files, the list below");
  EXPECT_EQ(testing_support::ReadFile(dir / "a.bas"), "PRINT 1\r\n");
  EXPECT_TRUE(testing_support::Exists(dir / "b.bak"));
}

// A batch of three files, two of which fail: once the last is done, every
// file is named with its outcome below its screen, the failed ones with
// their failure text, before the one key prompt; on a terminal of 25 rows
// the screen moves up to make room.
TEST(ScreenEndToEnd, EveryFailureOfABatchIsShownAtItsEnd) {
  for (const int rows : {25, 30, 40}) {
    const std::string what = std::to_string(rows) + " rows";
    TempDir dir;
    WriteFile(dir / "a.bas", kOneLine);
    WriteFile(dir / "c.bas", kOneLine);
    WriteFile(dir / "c.bak", "old");
    PtyOptions options;
    options.rows = rows;
    options.keyboard = true;
    const auto run = RunInPty(dir.path(), {"a.bas", "gone.bas", "c.bas"}, options);
    EXPECT_EQ(run.status, 1) << what;
    EXPECT_EQ(run.errors, "") << what;
    EmulatedTerminal terminal(rows, 80);
    terminal.Feed(run.output);
    const ScreenText shown = terminal.Read();
    // Where the screen's row 17 and the list stand now: the list starts on
    // row 24 (a.bas's line takes two rows); on 25 rows its four rows, the
    // prompt's line end and the one after the key have moved everything up.
    const int moved = rows > 25 ? 0 : 5;
    EXPECT_EQ(shown.Text(17 - moved).substr(0, 27), "Filename To Edit is : C.BAS") << what;
    EXPECT_EQ(shown.Text(18 - moved).substr(0, 19), "File already exists")
        << what << ": c's own report, before its status row";
    const int list = 26 - moved;
    EXPECT_EQ(shown.Text(list - 2).substr(0, 40), "klovet: a.bas: 0 comment lines dropped, ")
        << what;
    EXPECT_EQ(shown.Text(list), "klovet: gone.bas: File Not Found") << what;
    EXPECT_EQ(shown.Text(list + 1), "klovet: c.bas: File already exists (c.bak exists)") << what;
    EXPECT_EQ(shown.Text(list + 3), "Hit any key to return to system") << what;
    EXPECT_EQ(testing_support::ReadFile(dir / "a.bas"), "PRINT 1\r\n") << what;
    EXPECT_EQ(testing_support::ReadFile(dir / "c.bak"), "old") << what;
  }
}

// --quiet never waits for a key, even with the console on standard input
// and output and a failure reported.
TEST(ScreenEndToEnd, QuietNeverWaitsForAKey) {
  TempDir dir;
  WriteFile(dir / "c.bas", kOneLine);
  WriteFile(dir / "c.bak", "old");
  PtyOptions options;
  options.keyboard = true;
  const auto run = RunInPty(dir.path(), {"-q", "c.bas", "gone.bas"}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output.find("Hit any key"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("File already exists in module KLOVET"), std::string::npos);
  EXPECT_EQ(
      run.errors,
      "klovet: c.bas: File already exists (c.bak exists)\nklovet: gone.bas: File Not Found\n");
}

// With a screen, --verbose gives its lines once the screen is left: the
// counts the screen shows, and the sizes of the file before and after.
TEST(ScreenEndToEnd, VerboseLinesComeAfterTheScreen) {
  TempDir dir;
  std::string input;
  for (int i = 0; i < 300; ++i) input += i % 3 == 0 ? "  ' note\r\n" : "X = 1 ' set\r\n";
  WriteFile(dir / "prog.bas", input);
  PtyOptions options;
  options.rows = 30;
  const auto run = RunInPty(dir.path(), {"-v", "gone.bas", "prog.bas"}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(input.size(), 3600u);
  EXPECT_EQ(testing_support::ReadFile(dir / "prog.bas").size(), 1400u);
  EXPECT_EQ(run.errors,
            "klovet: gone.bas: File Not Found\n"
            "klovet: prog.bas: 100 comment lines dropped, 200 comments cut, 2,200 of 3,600 "
            "bytes removed (61 %)\n");
  EmulatedTerminal terminal(30, 80);
  terminal.Feed(run.output);
  const ScreenText shown = terminal.Read();
  EXPECT_EQ(shown.Text(9), Repeat(33, ' ') + "Rem lines :  100");
  // Standard error is no terminal here: the files are listed below the
  // screen as well.
  EXPECT_EQ(shown.Text(kBelowThePicture), "klovet: gone.bas: File Not Found");
  EXPECT_EQ(shown.Text(kBelowThePicture + 1).substr(0, 40),
            "klovet: prog.bas: 100 comment lines drop");
}

struct PromptCase {
  const char* what;
  std::vector<std::string> arguments;
  int moved;  // rows the picture moved up for the list below it
};

// After a run in an 80x25 terminal, the shell's prompt lands below the
// picture and leaves every row of it as it was: a file stripped, one not
// stripped, a failure report inside the picture, and a batch whose list of
// four rows scrolls the picture up.
TEST(ScreenEndToEnd, ShellPromptLandsBelowThePicture) {
  const PromptCase cases[] = {
      {"stripped", {"a.bas"}, 0},
      {"not found", {"gone.bas"}, 0},
      {"a failure report", {"c.bas"}, 0},
      {"three files", {"a.bas", "gone.bas", "c.bas"}, 3},
  };
  const std::string prompt = "user@host:~$ ";
  for (const PromptCase& c : cases) {
    TempDir dir;
    WriteFile(dir / "a.bas", kOneLine);
    WriteFile(dir / "c.bas", kOneLine);
    WriteFile(dir / "c.bak", "old");
    const auto run = RunInPty(dir.path(), c.arguments);
    EmulatedTerminal terminal(25, 80);
    terminal.Feed(run.output);
    const ScreenText before = terminal.Read();
    terminal.Feed(prompt);
    const ScreenText after = terminal.Read();
    const int row = c.moved == 0 ? kBelowThePicture : 25;
    EXPECT_EQ(after.Text(row), prompt.substr(0, prompt.size() - 1)) << c.what;
    EXPECT_EQ(after.cursor_row, row) << c.what;
    for (int above = 1; above < row; ++above)
      EXPECT_EQ(after.Text(above), before.Text(above)) << c.what << ": row " << above;
    // The rows the prompt used to land on, where they stand now.
    const ScreenText picture = StartScreen("", "");
    for (int picture_row = 20; picture_row <= 23; ++picture_row)
      EXPECT_EQ(after.Text(picture_row - c.moved), picture.Text(picture_row))
          << c.what << ": picture row " << picture_row;
    if (c.moved == 0) {
      EXPECT_EQ(after.Text(1), picture.Text(1)) << c.what;
    }
  }
}

struct QuietCase {
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  int status;
  std::string output;  // what the terminal gets
  std::string errors;
  bool background;  // a job started with "&": it must not be stopped
};

// No screen is drawn: with --quiet, or on a dumb terminal; --help and
// --version never draw one.
TEST(ScreenEndToEnd, NoScreenForQuietHelpAndVersion) {
  const std::vector<std::string> xterm = {"TERM=xterm", "LANG=C.UTF-8"};
  const std::vector<std::string> dumb = {"TERM=dumb", "LANG=C.UTF-8"};
  std::string help = strip::HelpText(), version = strip::VersionText();
  for (std::string* text : {&help, &version})
    *text = std::regex_replace(*text, std::regex("\n"), "\r\n");
  const QuietCase cases[] = {
      {{"-q", "prog.bas"}, xterm, 0, "", "", false},
      {{"-q", "prog.bas"}, xterm, 0, "", "", true},
      {{"--quiet", "gone.bas"}, xterm, 1, "", "klovet: gone.bas: File Not Found\n", false},
      {{"-q"}, xterm, 2, "", strip::UsageText(), false},
      {{}, dumb, 2, "", strip::UsageText(), false},
      {{"--help"}, xterm, 0, help, "", false},
      {{"--version"}, xterm, 0, version, "", false},
      {{"--bogus"},
       xterm,
       2,
       "",
       "klovet: unrecognized option '--bogus'\n" + strip::UsageText(),
       false},
  };
  for (const QuietCase& c : cases) {
    const std::string what = (c.arguments.empty() ? "TERM=dumb" : c.arguments[0]) +
                             std::string(c.background ? " in the background" : "");
    TempDir dir;
    WriteFile(dir / "prog.bas", kOneLine);
    PtyOptions options;
    options.environment = c.environment;
    options.background = c.background;
    const auto run = RunInPty(dir.path(), c.arguments, options);
    EXPECT_EQ(run.status, c.status) << what;
    EXPECT_EQ(run.output, c.output) << what;
    EXPECT_EQ(run.errors, c.errors) << what;
  }
}

// With the console on standard input and output, the key prompt follows
// the last file's report only, once; Ctrl-C answers it like any key.
TEST(ScreenEndToEnd, KeyPromptOnceAfterTheLastFile) {
  for (const char key : {'k', '\x03'}) {
    const std::string what = key == 'k' ? "k" : "Ctrl-C";
    TempDir dir;
    for (const char* name : {"a.bas", "b.bas", "c.bas"}) WriteFile(dir / name, kOneLine);
    WriteFile(dir / "a.bak", "old");
    WriteFile(dir / "b.bak", "old");
    PtyOptions options;
    options.keyboard = true;
    options.key = key;
    const auto run = RunInPty(dir.path(), {"a.bas", "b.bas", "c.bas"}, options);
    EXPECT_EQ(run.status, 1) << what;
    const std::string prompt = "Hit any key to return to system";
    const size_t at = run.output.find(prompt);
    ASSERT_NE(at, std::string::npos) << what;
    EXPECT_EQ(run.output.find(prompt, at + 1), std::string::npos) << what << ": asked twice";
    EXPECT_GT(at, run.output.rfind("C.BAS")) << what << ": asked before the last file";
    EXPECT_EQ(testing_support::ReadFile(dir / "c.bas"), "PRINT 1\r\n") << what;
  }
}

TEST(ScreenEndToEnd, NoColorDrawsTheSameCellsWithoutColour) {
  const std::string input = "10 PRINT \"HI\" ' greet\r\n ' comment\r\n";
  struct Case {
    const char* no_color;  // nullptr: not set
    bool coloured;
  };
  const Case cases[] = {{nullptr, true}, {"", true}, {"1", false}, {"yes", false}};
  for (const char* file : {"prog.bas", "gone.bas"}) {
    ScreenText coloured_screen;
    for (const Case& c : cases) {
      const std::string what =
          std::string(file) + " NO_COLOR=" + (c.no_color ? c.no_color : "unset");
      TempDir dir;
      WriteFile(dir / "prog.bas", input);
      PtyOptions options;
      if (c.no_color != nullptr)
        options.environment.push_back(std::string("NO_COLOR=") + c.no_color);
      const auto run = RunInPty(dir.path(), {file}, options);
      EmulatedTerminal terminal(25, 80);
      terminal.Feed(run.output);
      const ScreenText shown = terminal.Read();
      if (c.coloured) {
        coloured_screen = shown;
        EXPECT_EQ(shown.Colours(2), kRuleColours) << what;
        continue;
      }
      EXPECT_EQ(shown.text, coloured_screen.text) << what;
      EXPECT_EQ(shown.cursor_row, coloured_screen.cursor_row) << what;
      EXPECT_EQ(shown.cursor_column, coloured_screen.cursor_column) << what;
      for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(shown.Colours(row).find_first_not_of('?'), std::string::npos) << what << row;
      EXPECT_FALSE(std::regex_search(run.output, std::regex("\x1b\\[[0-9;]*m"))) << what;
    }
  }
}

// Past the right edge of row 19 is column 1 of row 20 on any width, for a
// failure report written from there (text after the Ctrl-Z mark stops the
// run after a full bar); the shell's next text goes below the picture.
TEST(ScreenEndToEnd, CursorAfterAFullBarOnAnyWidth) {
  const std::regex report(
      "Input past end of file in module KLOVET   at address [0-9A-F]{4}:[0-9A-F]{4}");
  constexpr int kReportLength = 62;
  for (const int columns : {60, 79, 80, 81, 100, 132}) {
    for (const bool backup_exists : {false, true}) {
      const std::string what =
          std::to_string(columns) + " columns" + (backup_exists ? ", a report" : "");
      TempDir dir;
      WriteFile(dir / "prog.bas", std::string(kOneLine) + (backup_exists ? "\x1a"
                                                                           "X"
                                                                         : ""));
      PtyOptions options;
      options.columns = columns;
      const auto run = RunInPty(dir.path(), {"prog.bas"}, options);
      EXPECT_EQ(run.status, backup_exists ? 1 : 0) << what;
      EmulatedTerminal terminal(25, columns);
      terminal.Feed(run.output);
      EXPECT_EQ(terminal.At(19, std::min(columns, 80)).character, U'\u2593') << what;
      if (columns > 80) {
        EXPECT_EQ(terminal.At(19, 81).character, U' ') << what;
      }
      if (!backup_exists) {
        ExpectShellTextAt(terminal, kBelowThePicture, 1, what);
        continue;
      }
      // The report's 62 characters take a second row on a narrower terminal.
      const int rows = columns < kReportLength ? 2 : 1;
      std::string text = terminal.Read().Text(20);
      if (rows == 2) text += terminal.Read().Text(21);
      EXPECT_TRUE(std::regex_search(text, report, std::regex_constants::match_continuous))
          << what << ": row 20 is \"" << text << '"';
      ExpectShellTextAt(terminal, kBelowThePicture, 1, what);
    }
  }
}

TEST(ScreenEndToEnd, BytesSentGrowWithTimeNotWithLines) {
  TempDir dir;
  std::string input;
  for (int line = 0; line < 1'000'000; ++line)
    input += line % 2 ? " ' dropped\r\n" : "A = 1 ' cut\r\n";
  WriteFile(dir / "big.bas", input);
  const auto run = RunInPty(dir.path(), {"big.bas"});
  EXPECT_EQ(run.status, 0);
  EmulatedTerminal terminal(25, 80);
  terminal.Feed(run.output);
  EXPECT_EQ(terminal.Read().Text(9), Repeat(33, ' ') + "Rem lines :  500000");
  EXPECT_EQ(terminal.Read().Text(19).substr(0, 49),
            "File Size : %12,500,000Pos %97657   100% Complete");
  EXPECT_LT(run.output.size(), 64u * 1024) << "a frame per line?";
}

}  // namespace

#endif  // KLOVET_HAVE_VTERM
