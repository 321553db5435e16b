#include "support/screen_map.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdio>

namespace testing_support {

ScreenText StartScreen(const std::string& name, const std::string& date) {
  ScreenText screen;
  screen.text.assign(25, "");
  screen.colours.assign(25, "");
  Draw(screen, 1, 1, Repeat(27, ' ') + "<< Glossvandertine v1.0 >>", 'Y');
  for (const int row : {2, 16, 18, 20}) Draw(screen, row, 1, Repeat(80, '-'), 'W');
  Draw(screen, 17, 1, "Filename To Edit is : ", 'C');
  Draw(screen, 17, 70, date, 'g');
  std::string credits =
      " klovet " KLOVET_VERSION " - strips the comments from a BASIC file in place, keeps a backup";
  credits.resize(80, ' ');
  Draw(screen, 21, 1, credits, 'C');
  Draw(
      screen, 23, 1,
      Repeat(12, ' ') + "Scanning File And Removing Comments <'> Please Wait ..." + Repeat(10, ' '),
      'Y');
  // A name that does not fit after the label starts on the next row.
  const bool fits = name.size() <= 58;
  const int row = fits ? 17 : 18, column = fits ? 23 : 1;
  Draw(screen, row, column, name.substr(0, 81 - column), 'G');
  if (!fits && name.size() > 80) Draw(screen, row + 1, 1, name.substr(80), 'G');
  // Past the right edge the cursor shows in column 80 of the row written.
  const int next = (row - 1) * 80 + column - 1 + static_cast<int>(name.size());
  const bool past_edge = next % 80 == 0;
  screen.cursor_row = past_edge ? next / 80 : next / 80 + 1;
  screen.cursor_column = past_edge ? 80 : next % 80 + 1;
  return screen;
}

void Draw(ScreenText& screen, int row, int column, const std::string& text, char colour) {
  if (screen.text.size() < static_cast<size_t>(row)) screen.text.resize(row);
  if (screen.colours.size() < static_cast<size_t>(row)) screen.colours.resize(row);
  std::string& cells = screen.text[row - 1];
  std::string& colours = screen.colours[row - 1];
  cells = TrimRight(Place(cells, column, text));
  colours = TrimRight(Place(colours, column, Repeat(static_cast<int>(text.size()), colour)));
}

std::string TodayText() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char text[32];
  snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
           local.tm_year + 1900);
  return text;
}

void ExpectScreen(const ScreenText& actual, const ScreenText& expected, const std::string& what) {
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(actual.Text(row), expected.Text(row)) << what << ": text of row " << row;
    EXPECT_EQ(actual.Colours(row), expected.Colours(row)) << what << ": colours of row " << row;
  }
  EXPECT_EQ(actual.cursor_row, expected.cursor_row) << what << ": cursor row";
  EXPECT_EQ(actual.cursor_column, expected.cursor_column) << what << ": cursor column";
}

}  // namespace testing_support
