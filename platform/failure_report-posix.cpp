#include "platform/failure_report.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/channels.h"
#include "platform/terminal.h"
#include "platform/write_all.h"

namespace platform {
namespace {

constexpr std::string_view kKeyPrompt = "\r\nHit any key to return to system";
constexpr std::string_view kLineEnd = "\r\n";
constexpr int kPauseOuter = 200;
constexpr int kPauseInner = 1000;

// Writes all of text to standard output; a closed reader ends the attempt.
void WriteOut(std::string_view text) {
  size_t done = 0;
  WriteAll(STDOUT_FILENO, text.data(), text.size(), done);
}

void Pause() {
  volatile int ticks = 0;
  for (int outer = 0; outer < kPauseOuter; ++outer)
    for (int inner = 0; inner < kPauseInner; ++inner) ticks = ticks + 1;
}

// Empties the type-ahead and reads one key without echo; Ctrl-C is a key
// like any other.
void WaitForKey() {
  termios saved;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  tcflush(STDIN_FILENO, TCIFLUSH);
  char key;
  while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace

void WriteFailureReport(const Failure& failure, ChannelTable& channels) {
  WriteOut(FailureReport(failure));
  channels.CloseAllQuietly();
}

void AwaitKeyAtConsole() {
  // A job in the background ends by itself: it would be stopped waiting.
  if (!InTerminalForeground(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return;
  WriteOut(kKeyPrompt);
  Pause();
  WaitForKey();
  WriteOut(kLineEnd);
}

}  // namespace platform
