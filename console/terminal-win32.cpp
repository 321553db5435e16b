// The screen on the Windows console: the model's changed rows are written
// as cells, a character and a colour attribute each, into the console's
// window, so that the console shows the model cell for cell whether or not
// it interprets escape sequences. The PC's colour attribute is the
// console's own: foreground in the low four bits, background in the next
// three. A blinking foreground shows steady, as the console cannot blink;
// a background of 8 to 15 shows as the value less 8, as on an ANSI
// terminal. With no console, or TERM=dumb, nothing is shown; with NO_COLOR
// set and not empty every cell is light grey on black.
#include "console/terminal.h"

#include <io.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/cp437.h"
#include "console/terminal_host.h"
#include "host/host-win32.h"

namespace platform {
namespace {

constexpr WORD kPlainAttribute = 0x07;

// The console and its state at the start, for the ending events.
HANDLE signal_console = INVALID_HANDLE_VALUE;
WORD saved_attribute = kPlainAttribute;
CONSOLE_CURSOR_INFO saved_cursor = {25, TRUE};

WORD AttributeOf(Colours colours, bool colour) {
  if (!colour) return kPlainAttribute;
  return static_cast<WORD>((colours.foreground & 0x0F) | (colours.background & 0x07) << 4);
}

// The UTF-16 glyph of a code page 437 byte (all of them lie in the BMP).
wchar_t GlyphOf(uint8_t code) {
  return static_cast<wchar_t>(Cp437ToUnicode(code));
}

// Text for the console's own cursor: control characters pass through, the
// other bytes are code page 437 glyphs.
std::wstring StreamText(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (const char c : text) {
    const uint8_t code = static_cast<uint8_t>(c);
    wide += code < 0x20 || code == 0x7F ? static_cast<wchar_t>(code) : GlyphOf(code);
  }
  return wide;
}

void ShowCursor(HANDLE console, bool shown) {
  CONSOLE_CURSOR_INFO info = saved_cursor;
  info.bVisible = shown ? TRUE : FALSE;
  SetConsoleCursorInfo(console, &info);
}

}  // namespace

Terminal::Terminal(bool draw) {
  if (!draw || TermIsDumb()) return;
  const HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console, &info)) {
    CloseHandle(console);
    return;
  }
  fd_ = DescriptorOf(console, 0);
  if (fd_ < 0) return;
  saved_attribute = info.wAttributes;
  GetConsoleCursorInfo(console, &saved_cursor);
  signal_console = console;
  mode_ = Mode::kIdle;
  colour_ = !ColourRefused();
}

Terminal::~Terminal() {
  if (fd_ < 0) return;
  signal_console = INVALID_HANDLE_VALUE;
  _close(fd_);
}

// A process has one console: standard error is on it when it is a console.
bool Terminal::SharesStandardError() const {
  DWORD console_mode;
  return mode_ != Mode::kOff && GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &console_mode) != 0;
}

void Terminal::WriteStream(std::string_view text, Colours colours) {
  if (mode_ != Mode::kIdle && mode_ != Mode::kStream) return;
  mode_ = Mode::kStream;
  const HANDLE console = HandleOf(fd_);
  SetConsoleTextAttribute(console, AttributeOf(colours, colour_));
  const std::wstring wide = StreamText(text);
  DWORD put = 0;
  if (!WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &put, nullptr))
    mode_ = Mode::kOff;
}

void Terminal::TakeOver() {
  if (mode_ != Mode::kIdle && mode_ != Mode::kStream) return;
  mode_ = Mode::kScreen;
  ReadSize();
  ShowCursor(HandleOf(fd_), false);
  Invalidate();
  next_frame_ms_ = 0;
  countdown_ = stride_ = 1;
}

void Terminal::Finish(Screen& screen, bool report_follows) {
  const HANDLE console = HandleOf(fd_);
  if (mode_ == Mode::kScreen) {
    SendFrame(screen);
    PlaceCursor(screen, report_follows);
    ShowCursor(console, true);
  }
  if (mode_ == Mode::kScreen || mode_ == Mode::kStream) {
    SetConsoleTextAttribute(console, saved_attribute);
    mode_ = Mode::kIdle;
  }
}

void Terminal::WriteBelow(std::string_view text) {
  if (mode_ == Mode::kOff) return;
  ReadSize();
  const HANDLE console = HandleOf(fd_);
  std::wstring wide;
  // Below the last row drawn; past the window's last row a line end scrolls
  // the buffer on.
  const int last = LastRowDrawn();
  const int row = last < height_ ? last : height_ - 1;
  if (last >= height_) wide += L"\r\n";
  for (const wchar_t c : StreamText(text)) {
    if (c == L'\n') wide += L'\r';
    wide += c;
  }
  SetConsoleTextAttribute(console, saved_attribute);
  SetConsoleCursorPosition(console,
                           {static_cast<SHORT>(at_column_), static_cast<SHORT>(at_row_ + row)});
  DWORD put = 0;
  if (!WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &put, nullptr))
    mode_ = Mode::kOff;
}

// Many changes a millisecond read the clock rarely; slow ones every time.

// The model's rows and columns that the console's window shows; at_row_
// and at_column_ hold the window's top left in the buffer.
void Terminal::ReadSize() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  const bool known = GetConsoleScreenBufferInfo(HandleOf(fd_), &info) != 0;
  const int rows = known ? info.srWindow.Bottom - info.srWindow.Top + 1 : kScreenRows;
  width_ = known ? info.srWindow.Right - info.srWindow.Left + 1 : kScreenColumns;
  at_row_ = known ? info.srWindow.Top : 0;
  at_column_ = known ? info.srWindow.Left : 0;
  height_ = rows;
  rows_ = std::clamp(rows, 1, kScreenRows);
  columns_ = std::clamp(width_, 1, kScreenColumns);
}

// The whole window is cleared in the colours of the model's blank cells, so
// the next frame compares every row with blanks and sends only the cells
// that are not.
void Terminal::Invalidate() {
  const Cell blank;
  const HANDLE console = HandleOf(fd_);
  const WORD attribute = AttributeOf(blank.colours, colour_);
  for (int row = 0; row < rows_; ++row) {
    const COORD start = {static_cast<SHORT>(at_column_), static_cast<SHORT>(at_row_ + row)};
    DWORD done;
    FillConsoleOutputCharacterW(console, L' ', static_cast<DWORD>(width_), start, &done);
    FillConsoleOutputAttribute(console, attribute, static_cast<DWORD>(width_), start, &done);
  }
  for (Screen::Row& row : shown_) row.fill(blank);
  redraw_all_ = true;
}

void Terminal::SendFrame(Screen& screen) {
  // A window moved or resized since the last frame is drawn afresh.
  const int rows = rows_, columns = columns_, width = width_, top = at_row_, left = at_column_;
  ReadSize();
  if (rows != rows_ || columns != columns_ || width != width_ || top != at_row_ ||
      left != at_column_)
    Invalidate();
  for (int row = 1; row <= rows_; ++row) DrawRow(screen, row);
  redraw_all_ = false;
  screen.TakeDirty();
}

// A changed row goes out whole, as one write of its cells.
void Terminal::DrawRow(const Screen& screen, int row) {
  Screen::Row& shown = shown_[row - 1];
  if (!screen.RowDirty(row) && !redraw_all_) return;
  const Screen::Row& cells = screen.RowCells(row);
  if (std::equal(cells.begin(), cells.begin() + columns_, shown.begin())) return;
  CHAR_INFO out[kScreenColumns];
  for (int column = 0; column < columns_; ++column) {
    out[column].Char.UnicodeChar = GlyphOf(cells[column].code);
    out[column].Attributes = AttributeOf(cells[column].colours, colour_);
  }
  SMALL_RECT region = {static_cast<SHORT>(at_column_), static_cast<SHORT>(at_row_ + row - 1),
                       static_cast<SHORT>(at_column_ + columns_ - 1),
                       static_cast<SHORT>(at_row_ + row - 1)};
  if (!WriteConsoleOutputW(HandleOf(fd_), out, {static_cast<SHORT>(columns_), 1}, {0, 0},
                           &region)) {
    mode_ = Mode::kOff;  // the console went away: the model runs alone
    signal_console = INVALID_HANDLE_VALUE;
    return;
  }
  std::copy(cells.begin(), cells.begin() + columns_, shown.begin());
}

// The console's cursor goes where the model's stands. Past the right edge
// it stays in the last column when a report's line end comes next (which
// then takes it to the next row), else it moves to column 1 of the next row.
void Terminal::PlaceCursor(const Screen& screen, bool report_follows) {
  const Cursor cursor = screen.pen().cursor;
  int row = std::min(cursor.row, rows_);
  int column = std::min(cursor.column, columns_);
  if (cursor.column == kPastRightEdge && !report_follows && row < rows_) {
    ++row;
    column = 1;
  }
  SetConsoleCursorPosition(HandleOf(fd_), {static_cast<SHORT>(at_column_ + column - 1),
                                           static_cast<SHORT>(at_row_ + row - 1)});
}

void ResetTerminalPenOnSignal() noexcept {
  const HANDLE console = signal_console;
  if (console == INVALID_HANDLE_VALUE) return;
  SetConsoleTextAttribute(console, saved_attribute);
  ShowCursor(console, true);
}

int64_t CoarseNowMs() {
  return static_cast<int64_t>(GetTickCount64());
}

}  // namespace platform
