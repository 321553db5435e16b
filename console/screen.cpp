#include "console/screen.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {

// Rows 1 to 24 scroll; row 25 never does.
constexpr int kLastScrollingRow = kScreenRows - 1;
constexpr int kMaxForeground = 31;
constexpr int kMaxBackground = 15;

}  // namespace

void Screen::Clear() {
  const Cell blank{' ', pen_.colours};
  for (Row& row : rows_) row.fill(blank);
  pen_.cursor = Cursor{};
  dirty_.fill(true);
  any_dirty_ = true;
}

bool Screen::Locate(int row, int column) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) return false;
  pen_.cursor = Cursor{row, column};
  return true;
}

bool Screen::SetColour(int foreground, int background) {
  if (foreground < 0 || foreground > kMaxForeground) return false;
  if (background < 0 || background > kMaxBackground) return false;
  pen_.colours = Colours{static_cast<uint8_t>(foreground), static_cast<uint8_t>(background)};
  return true;
}

// A text longer than the room left on the row starts on the next row, unless
// the cursor already stands in column 1.
void Screen::Write(std::string_view text) {
  const int room = kScreenColumns - pen_.cursor.column + 1;
  if (std::cmp_greater(text.size(), room) && pen_.cursor.column != 1) NextRow();
  WritePicture(text);
}

void Screen::WriteLine(std::string_view text) {
  Write(text);
  LineEnd();
}

void Screen::WritePicture(std::string_view text) {
  for (const char c : text) Put(static_cast<uint8_t>(c));
}

// From past the right edge this is the one move to the next row that the
// wrap had left pending, so no empty row is left.
void Screen::LineEnd() {
  NextRow();
}

void Screen::TakeDirty() {
  dirty_.fill(false);
  any_dirty_ = false;
}

void Screen::Put(uint8_t code) {
  if (pen_.cursor.column == kPastRightEdge) NextRow();
  Cursor& at = pen_.cursor;
  rows_[at.row - 1][at.column - 1] = Cell{code, pen_.colours};
  MarkDirty(at.row);
  ++at.column;
}

void Screen::NextRow() {
  if (pen_.cursor.row >= kLastScrollingRow) {
    ScrollUp();
    pen_.cursor = Cursor{kLastScrollingRow, 1};
    return;
  }
  pen_.cursor = Cursor{pen_.cursor.row + 1, 1};
}

void Screen::ScrollUp() {
  std::move(rows_.begin() + 1, rows_.begin() + kLastScrollingRow, rows_.begin());
  rows_[kLastScrollingRow - 1].fill(Cell{' ', pen_.colours});
  for (int row = 1; row <= kLastScrollingRow; ++row) MarkDirty(row);
}

void Screen::MarkDirty(int row) {
  dirty_[row - 1] = true;
  any_dirty_ = true;
}

}  // namespace platform
