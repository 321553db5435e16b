// The PC's 80x25 colour text screen as a model: cells of a code page 437
// byte and a colour pair, the cursor, the colours in force, and the console
// operations that change them. A terminal shows the model (terminal.h).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace platform {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
// The cursor's column after a character was written in column 80.
constexpr int kPastRightEdge = kScreenColumns + 1;

// Foreground 0-15, or 16-31 for the same colours blinking; background 0-15.
struct Colours {
  uint8_t foreground = 7;
  uint8_t background = 0;
  bool operator==(const Colours&) const = default;
};

struct Cell {
  uint8_t code = ' ';
  Colours colours;
  bool operator==(const Cell&) const = default;
};

// Row 1-25, column 1-80 or kPastRightEdge.
struct Cursor {
  int row = 1;
  int column = 1;
  bool operator==(const Cursor&) const = default;
};

// Where the cursor stands and the colours in force: all a step leaves behind
// besides its cells.
struct Pen {
  Cursor cursor;
  Colours colours;
};

class Screen {
 public:
  using Row = std::array<Cell, kScreenColumns>;

  // Fills every cell with a blank in the colours in force and puts the
  // cursor at row 1, column 1.
  void Clear();
  // Puts the cursor at row 1-25, column 1-80; returns false and changes
  // nothing for any other place.
  bool Locate(int row, int column);
  // Sets the colours in force; returns false and changes nothing for a
  // foreground above 31 or a background above 15.
  bool SetColour(int foreground, int background);
  // Writes text at the cursor after the fit rule; WriteLine adds a line end.
  void Write(std::string_view text);
  void WriteLine(std::string_view text);
  // Writes text at the cursor without the fit rule: characters run on past
  // column 80.
  void WritePicture(std::string_view text);
  // Moves the cursor to column 1 of the next row, scrolling at the bottom.
  void LineEnd();

  // The cursor and the colours in force.
  const Pen& pen() const { return pen_; }
  // Puts back a cursor and colours a step left earlier.
  void SetPen(const Pen& pen) { pen_ = pen; }

  // Returns the cell at row and column, counted from 1.
  const Cell& At(int row, int column) const { return rows_[row - 1][column - 1]; }
  // Returns the cells of row, counted from 1.
  const Row& RowCells(int row) const { return rows_[row - 1]; }

  // Returns whether row (or any row) was written since the dirty marks were
  // last taken; TakeDirty clears the marks.
  bool RowDirty(int row) const { return dirty_[row - 1]; }
  bool AnyDirty() const { return any_dirty_; }
  void TakeDirty();

 private:
  void Put(uint8_t code);
  void NextRow();
  void ScrollUp();
  void MarkDirty(int row);

  std::array<Row, kScreenRows> rows_{};
  std::array<bool, kScreenRows> dirty_{};
  bool any_dirty_ = false;
  Pen pen_;
};

}  // namespace platform
