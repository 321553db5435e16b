#include "console/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "console/cp437.h"
#include "console/palette.h"
#include "console/terminal_host.h"
#include "host/write_all.h"

namespace platform {
namespace {

constexpr size_t kFrameBufferSize = 32 * 1024;

constexpr std::string_view kClearWhole = "\x1b[H\x1b[2J";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kResetPen = "\x1b[0m";
constexpr std::string_view kLineEnd = "\r\n";
// CAN ends any sequence a signal cut in two, then the pen and the cursor.
constexpr char kSignalReset[] = "\x18\x1b[0m\x1b[?25h";

// Set for the signal handlers, which may only write to the open terminal.
volatile sig_atomic_t signal_fd = -1;
volatile sig_atomic_t resized = 0;

void OnResize(int) {
  resized = 1;
}

void WatchResize() {
  struct sigaction action = {};
  action.sa_handler = OnResize;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, nullptr);
}

const char* LocaleFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// Whether a locale name ("de_DE.UTF-8", "C.utf8") asks for UTF-8.
bool LocaleNameIsUtf8(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// The user's character set, without changing the program's own locale.
bool CharsetIsUtf8() {
  const char* current = setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  if (setlocale(LC_CTYPE, "") == nullptr) return LocaleNameIsUtf8(LocaleFromEnvironment());
  const bool utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

// Whether fd is the controlling terminal (/dev/tty names no device of its
// own, so the terminal's session tells).
bool IsControllingTerminal(int fd) {
  const pid_t session = tcgetsid(fd);
  return session != -1 && session == getsid(0);
}

void AppendNumber(std::string& out, int value) {
  char digits[12];
  const int size = snprintf(digits, sizeof digits, "%d", value);
  out.append(digits, static_cast<size_t>(size));
}

}  // namespace

Terminal::Terminal(bool draw) {
  if (!draw) return;
  fd_ = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0 || TermIsDumb()) return;
  mode_ = Mode::kIdle;
  signal_fd = fd_;
  utf8_ = CharsetIsUtf8();
  colour_ = !ColourRefused();
  out_.reserve(kFrameBufferSize);
}

Terminal::~Terminal() {
  if (fd_ < 0) return;
  signal_fd = -1;
  close(fd_);
}

bool Terminal::SharesStandardError() const {
  return mode_ != Mode::kOff && IsControllingTerminal(STDERR_FILENO);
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
  WatchResize();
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
  if (height_ > rows_) {
    MoveTo(rows_ + 1, 1);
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

// Many changes a millisecond read the clock rarely; slow ones every time.

void Terminal::ReadSize() {
  winsize size{};
  const bool known = ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
  const int rows = known ? size.ws_row : kScreenRows;
  width_ = known ? size.ws_col : kScreenColumns;
  height_ = rows;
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
  if (resized) {
    resized = 0;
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
      width_ == kScreenColumns || (report_follows && IsControllingTerminal(STDOUT_FILENO));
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
    mode_ = Mode::kOff;  // the terminal went away: the model runs alone
    signal_fd = -1;
  }
  out_.clear();
}

void ResetTerminalPenOnSignal() noexcept {
  const int fd = signal_fd;
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t put = write(fd, kSignalReset, sizeof kSignalReset - 1);
}

int64_t CoarseNowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace platform
