#include "support/screen_text.h"

#include <algorithm>

#include "console/cp437.h"

namespace testing_support {

char ColourLetter(int foreground, int background) {
  struct Entry {
    int foreground, background;
    char letter;
  };
  static constexpr Entry kLegend[] = {
      {7, 0, ' '},  {14, 0, 'Y'}, {15, 0, 'W'}, {11, 0, 'C'}, {10, 0, 'G'}, {2, 0, 'g'},
      {31, 0, 'B'}, {14, 4, 'R'}, {13, 1, 'M'}, {10, 4, 'P'}, {11, 1, 'c'},
  };
  for (const Entry& entry : kLegend)
    if (entry.foreground == foreground && entry.background == background) return entry.letter;
  return '?';
}

std::string ScreenText::Text(int row) const {
  return row >= 1 && row <= static_cast<int>(text.size()) ? text[row - 1] : "";
}

std::string ScreenText::Colours(int row) const {
  return row >= 1 && row <= static_cast<int>(colours.size()) ? colours[row - 1] : "";
}

ScreenText FromModel(const platform::Screen& screen) {
  ScreenText result;
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    std::string text, colours;
    for (const platform::Cell& cell : screen.RowCells(row)) {
      text += platform::Cp437AsciiStandIn(cell.code);
      colours += ColourLetter(cell.colours.foreground, cell.colours.background);
    }
    result.text.push_back(TrimRight(text));
    result.colours.push_back(TrimRight(colours));
  }
  result.cursor_row = screen.pen().cursor.row;
  result.cursor_column = std::min(screen.pen().cursor.column, platform::kScreenColumns);
  return result;
}

std::string TrimRight(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

std::string Place(std::string row, int column, const std::string& text) {
  const size_t end = static_cast<size_t>(column - 1) + text.size();
  if (row.size() < end) row.resize(end, ' ');
  row.replace(static_cast<size_t>(column - 1), text.size(), text);
  return row;
}

std::string Repeat(int n, char c) {
  return std::string(static_cast<size_t>(n), c);
}

}  // namespace testing_support
