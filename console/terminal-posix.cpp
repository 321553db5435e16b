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

#include "console/terminal_host.h"
#include "host/write_all.h"

namespace platform {
namespace {

constexpr size_t kFrameBufferSize = 32 * 1024;

// CAN ends any sequence a signal cut in two, then the pen and the cursor.
constexpr char kSignalReset[] = "\x18\x1b[0m\x1b[?25h";

// Set for the signal handlers, which may only write to the open terminal.
volatile sig_atomic_t signal_fd = -1;
volatile sig_atomic_t resized = 0;

void OnResize(int) {
  resized = 1;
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

void Terminal::ReadSize() {
  winsize size{};
  const bool known = ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
  const int rows = known ? size.ws_row : kScreenRows;
  width_ = known ? size.ws_col : kScreenColumns;
  height_ = rows;
  rows_ = std::min(rows, kScreenRows);
  columns_ = std::min(width_, kScreenColumns);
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

void WatchTerminalResize() {
  struct sigaction action = {};
  action.sa_handler = OnResize;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, nullptr);
}

bool TerminalResized() {
  if (!resized) return false;
  resized = 0;
  return true;
}

bool StandardOutputIsTerminal() {
  return IsControllingTerminal(STDOUT_FILENO);
}

int64_t CoarseNowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace platform
