// The renderer of the hosts whose terminal takes ANSI sequences (POSIX and
// the web): cursor moves, SGR colours and the glyphs in UTF-8 or their
// ASCII stand-ins. The host's file opens the terminal, reads its size and
// writes the bytes out (Flush).
#include <algorithm>
#include <cstdio>

#include "console/cp437.h"
#include "console/palette.h"
#include "console/terminal.h"
#include "console/terminal_host.h"

namespace platform {
namespace {

constexpr std::string_view kClearWhole = "\x1b[H\x1b[2J";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kResetPen = "\x1b[0m";
constexpr std::string_view kLineEnd = "\r\n";

void AppendNumber(std::string& out, int value) {
  char digits[12];
  const int size = snprintf(digits, sizeof digits, "%d", value);
  out.append(digits, static_cast<size_t>(size));
}

}  // namespace

void Terminal::WriteStream(std::string_view text, Colours colours) {
  if (mode_ != Mode::kIdle && mode_ != Mode::kStream) return;
  mode_ = Mode::kStream;
  if (colour_) AppendSgr(out_, colours);
  out_ += text;
  Flush();
}

void Terminal::TakeOver() {
  if (mode_ != Mode::kIdle && mode_ != Mode::kStream) return;
  mode_ = Mode::kScreen;
  WatchTerminalResize();
  ReadSize();
  out_ += kHideCursor;
  Invalidate();
  next_frame_ms_ = 0;
  countdown_ = stride_ = 1;
}

void Terminal::Finish(Screen& screen, bool report_follows) {
  if (mode_ == Mode::kScreen) {
    SendFrame(screen);
    PlaceCursor(screen, report_follows);
    out_ += kShowCursor;
  }
  if (mode_ == Mode::kScreen || mode_ == Mode::kStream) {
    if (colour_) out_ += kResetPen;
    Flush();
    mode_ = Mode::kIdle;
  }
}

void Terminal::WriteBelow(std::string_view text) {
  if (mode_ == Mode::kOff) return;
  ReadSize();
  // A failure report may have moved the cursor since it was placed.
  at_row_ = 0;
  const int last = LastRowDrawn();
  if (last < height_) {
    MoveTo(last + 1, 1);
  } else {
    MoveTo(height_, 1);
    out_ += kLineEnd;
  }
  for (size_t from = 0; from < text.size();) {
    const size_t end = std::min(text.find('\n', from), text.size());
    out_.append(text, from, end - from);
    if (end < text.size()) out_ += kLineEnd;
    from = end + 1;
  }
  at_row_ = 0;
  Flush();
}

// The whole terminal is cleared in the colours of the model's blank cells
// (an erase takes the pen's background), so the next frame compares every
// row with blanks and sends only the cells that are not.
void Terminal::Invalidate() {
  const Cell blank;
  if (colour_) out_ += kResetPen;
  pen_known_ = false;
  SetColours(blank.colours);
  out_ += kClearWhole;
  for (Screen::Row& row : shown_) row.fill(blank);
  redraw_all_ = true;
  at_row_ = at_column_ = 0;
}

void Terminal::SendFrame(Screen& screen) {
  if (TerminalResized()) {
    ReadSize();
    Invalidate();
  }
  for (int row = 1; row <= rows_; ++row) DrawRow(screen, row);
  redraw_all_ = false;
  screen.TakeDirty();
  Flush();
}

void Terminal::DrawRow(const Screen& screen, int row) {
  Screen::Row& shown = shown_[row - 1];
  if (!screen.RowDirty(row) && !redraw_all_) return;
  const Screen::Row& cells = screen.RowCells(row);
  for (int column = 1; column <= columns_; ++column) {
    if (cells[column - 1] == shown[column - 1]) continue;
    DrawCell(cells[column - 1], row, column);
    shown[column - 1] = cells[column - 1];
  }
}

void Terminal::DrawCell(const Cell& cell, int row, int column) {
  MoveTo(row, column);
  SetColours(cell.colours);
  if (utf8_)
    out_ += Cp437Utf8(cell.code);
  else
    out_ += Cp437AsciiStandIn(cell.code);
  // In the terminal's last column its cursor waits to wrap: position unknown.
  at_column_ = column == width_ ? 0 : column + 1;
}

void Terminal::MoveTo(int row, int column) {
  if (row == at_row_ && column == at_column_) return;
  out_ += "\x1b[";
  AppendNumber(out_, row);
  out_ += ';';
  AppendNumber(out_, column);
  out_ += 'H';
  at_row_ = row;
  at_column_ = column;
}

void Terminal::SetColours(Colours colours) {
  if (!colour_ || (pen_known_ && colours == pen_)) return;
  AppendSgr(out_, colours);
  pen_ = colours;
  pen_known_ = true;
}

// Past the right edge the last cell of the row is sent again, so that an
// 80-column terminal waits to wrap exactly as the model does; a wider or
// narrower one gets the cursor where the model's next character goes, column
// 1 of the next row, unless a report's line end on this terminal comes next:
// then the cursor stays on its row, and the line end takes it to the next.
void Terminal::PlaceCursor(const Screen& screen, bool report_follows) {
  const Cursor cursor = screen.pen().cursor;
  const int row = std::min(cursor.row, rows_);
  const bool stay_on_row =
      width_ == kScreenColumns || (report_follows && StandardOutputIsTerminal());
  if (cursor.column == kPastRightEdge && stay_on_row && row == cursor.row) {
    at_row_ = 0;
    DrawCell(screen.At(row, columns_), row, columns_);
    return;
  }
  if (cursor.column == kPastRightEdge && row == cursor.row && row < rows_) {
    at_row_ = 0;
    MoveTo(row + 1, 1);
    return;
  }
  at_row_ = 0;
  MoveTo(row, std::min(cursor.column, width_));
}

}  // namespace platform
