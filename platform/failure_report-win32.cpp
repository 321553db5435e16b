// The failure report on Windows: written to standard output, then, with the
// console on standard input and output, a key read from the console.
#include "platform/failure_report.h"

#include <windows.h>

#include <string_view>

#include "platform/channels.h"
#include "platform/write_all.h"

namespace platform {
namespace {

constexpr std::string_view kKeyPrompt = "\r\nHit any key to return to system";
constexpr std::string_view kLineEnd = "\r\n";
constexpr int kPauseOuter = 200;
constexpr int kPauseInner = 1000;

void WriteOut(std::string_view text) {
  size_t done = 0;
  WriteAll(1, text.data(), text.size(), done);
}

void Pause() {
  volatile int ticks = 0;
  for (int outer = 0; outer < kPauseOuter; ++outer)
    for (int inner = 0; inner < kPauseInner; ++inner) ticks = ticks + 1;
}

bool IsConsole(DWORD which) {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// Empties the type-ahead and reads one key press without echo; Ctrl-C is a
// key like any other.
void WaitForKey() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved;
  if (!GetConsoleMode(input, &saved)) return;
  SetConsoleMode(input, 0);
  FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputW(input, &record, 1, &read) || read == 0) break;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) break;
  }
  SetConsoleMode(input, saved);
}

}  // namespace

void WriteFailureReport(const Failure& failure, ChannelTable& channels) {
  WriteOut(FailureReport(failure));
  channels.CloseAllQuietly();
}

void AwaitKeyAtConsole() {
  if (!IsConsole(STD_INPUT_HANDLE) || !IsConsole(STD_OUTPUT_HANDLE)) return;
  WriteOut(kKeyPrompt);
  Pause();
  WaitForKey();
  WriteOut(kLineEnd);
}

}  // namespace platform
