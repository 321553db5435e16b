// A screen as readable text: one string of characters and one string of
// colour letters per row, and the cursor. Expected screens in the tests are
// written this way, whether the cells come from the screen model or from a
// terminal emulator.
#pragma once

#include <string>
#include <vector>

#include "console/screen.h"

namespace testing_support {

// Colour letters of the pairs the status display uses; '?' for any other.
//   ' ' 7 on 0    'Y' 14 on 0   'W' 15 on 0   'C' 11 on 0   'G' 10 on 0
//   'g' 2 on 0    'B' 31 on 0 (white blinking)               'R' 14 on 4
//   'M' 13 on 1   'P' 10 on 4   'c' 11 on 1
char ColourLetter(int foreground, int background);

struct ScreenText {
  // Rows 1 to N; characters as their ASCII stand-ins (a rule of code 196 is
  // "-", the track of 176 ".", the bar of 178 "#"). Blanks at the end of a
  // row are dropped from both strings.
  std::vector<std::string> text;
  std::vector<std::string> colours;
  int cursor_row = 0;  // from 1; a cursor past the right edge shows in column 80
  int cursor_column = 0;

  // The row's text or colours, "" beyond the last row.
  std::string Text(int row) const;
  std::string Colours(int row) const;
};

// The model's cells; a cursor past the right edge is given as column 80.
ScreenText FromModel(const platform::Screen& screen);

// Blanks at the end dropped.
std::string TrimRight(std::string row);

// Text put into a row at a column (from 1), the row padded with blanks.
std::string Place(std::string row, int column, const std::string& text);

// A row of n equal characters.
std::string Repeat(int n, char c);

}  // namespace testing_support
