// The screen on the Windows console: the same frames of changed cells as
// on a POSIX terminal, through the console's virtual-terminal mode, in UTF-8
// for the time the screen is shown. Without that mode, or without a console,
// nothing is drawn.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/host-win32.h"
#include "platform/palette.h"
#include "platform/terminal.h"
#include "platform/write_all.h"

namespace platform {
namespace {

constexpr int64_t kFrameIntervalMs = 40;
// The clock is read about this often, every `stride` changes of the model.
constexpr int64_t kCheckIntervalMs = 4;
constexpr int kMaxStride = 1024;
constexpr size_t kFrameBufferSize = 32 * 1024;

constexpr std::string_view kClearWhole = "\x1b[H\x1b[2J";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kResetPen = "\x1b[0m";
// CAN ends any sequence a signal cut in two, then the pen and the cursor.
constexpr char kSignalReset[] = "\x18\x1b[0m\x1b[?25h";

// The console's output handle for the ending events, and its modes to put back.
HANDLE signal_console = INVALID_HANDLE_VALUE;
DWORD saved_mode = 0;
UINT saved_page = 0;

int64_t CoarseNowMs() {
  return static_cast<int64_t>(GetTickCount64());
}

// NO_COLOR set and not empty asks for no colour at all.
bool ColourRefused() {
  const char* no_color = getenv("NO_COLOR");
  return no_color != nullptr && *no_color != '\0';
}

bool TermIsDumb() {
  const char* term = getenv("TERM");
  return term != nullptr && strcmp(term, "dumb") == 0;
}

// Whether standard output is this console.
bool StandardOutputIsControllingTerminal() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

void AppendNumber(std::string& out, int value) {
  char digits[12];
  const int size = snprintf(digits, sizeof digits, "%d", value);
  out.append(digits, static_cast<size_t>(size));
}

}  // namespace

Terminal::Terminal(bool draw) {
  if (!draw || TermIsDumb()) return;
  const HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  DWORD mode;
  if (!GetConsoleMode(console, &mode) ||
      !SetConsoleMode(console,
                      mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    CloseHandle(console);
    return;
  }
  fd_ = DescriptorOf(console, 0);
  if (fd_ < 0) return;
  saved_mode = mode;
  saved_page = GetConsoleOutputCP();
  SetConsoleOutputCP(CP_UTF8);
  signal_console = console;
  mode_ = Mode::kIdle;
  utf8_ = true;
  colour_ = !ColourRefused();
  out_.reserve(kFrameBufferSize);
}

Terminal::~Terminal() {
  if (fd_ < 0) return;
  signal_console = INVALID_HANDLE_VALUE;
  SetConsoleMode(HandleOf(fd_), saved_mode);
  if (saved_page != 0) SetConsoleOutputCP(saved_page);
  _close(fd_);
}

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
  ReadSize();
  out_ += kHideCursor;
  Invalidate();
  next_frame_ms_ = 0;
  countdown_ = stride_ = 1;
}

void Terminal::Refresh(Screen& screen) {
  if (mode_ != Mode::kScreen || --countdown_ > 0) return;
  const int64_t now = CoarseNowMs();
  AdaptStride(now);
  if (now < next_frame_ms_) return;
  next_frame_ms_ = now + kFrameIntervalMs;
  SendFrame(screen);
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

// Many changes a millisecond read the clock rarely; slow ones every time.
void Terminal::AdaptStride(int64_t now) {
  const int64_t since = now - last_check_ms_;
  if (since >= kFrameIntervalMs)
    stride_ = 1;
  else if (since < kCheckIntervalMs / 2)
    stride_ = std::min(stride_ * 2, kMaxStride);
  else if (since > kCheckIntervalMs * 2)
    stride_ = std::max(stride_ / 2, 1);
  countdown_ = stride_;
  last_check_ms_ = now;
}

void Terminal::ReadSize() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  const bool known = GetConsoleScreenBufferInfo(HandleOf(fd_), &info) != 0;
  const int rows = known ? info.srWindow.Bottom - info.srWindow.Top + 1 : kScreenRows;
  width_ = known ? info.srWindow.Right - info.srWindow.Left + 1 : kScreenColumns;
  rows_ = std::min(rows, kScreenRows);
  columns_ = std::min(width_, kScreenColumns);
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
  // A console resized since the last frame is drawn afresh.
  const int rows = rows_, columns = columns_, width = width_;
  ReadSize();
  if (rows != rows_ || columns != columns_ || width != width_) Invalidate();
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
      width_ == kScreenColumns || (report_follows && StandardOutputIsControllingTerminal());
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

void Terminal::Flush() {
  size_t done = 0;
  if (WriteAll(fd_, out_.data(), out_.size(), done) != 0) {
    mode_ = Mode::kOff;  // the console went away: the model runs alone
    signal_console = INVALID_HANDLE_VALUE;
  }
  out_.clear();
}

void ResetTerminalPenOnSignal() noexcept {
  const HANDLE console = signal_console;
  if (console == INVALID_HANDLE_VALUE) return;
  DWORD put;
  WriteFile(console, kSignalReset, sizeof kSignalReset - 1, &put, nullptr);
}

}  // namespace platform
