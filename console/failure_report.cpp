// The failure report and the wait for a key after it, the same on every
// host: the host says whether a person sits at the console and reads the key.
#include "console/failure_report.h"

#include <string_view>

#include "console/key_wait.h"
#include "files/channels.h"
#include "host/write_all.h"

namespace platform {
namespace {

constexpr int kStandardOutput = 1;
constexpr std::string_view kKeyPrompt = "\r\nHit any key to return to system";
constexpr std::string_view kLineEnd = "\r\n";
constexpr int kPauseOuter = 200;
constexpr int kPauseInner = 1000;

// Writes all of text to standard output; a closed reader ends the attempt.
void WriteOut(std::string_view text) {
  size_t done = 0;
  WriteAll(kStandardOutput, text.data(), text.size(), done);
}

void Pause() {
  volatile int ticks = 0;
  for (int outer = 0; outer < kPauseOuter; ++outer)
    for (int inner = 0; inner < kPauseInner; ++inner) ticks = ticks + 1;
}

}  // namespace

void WriteFailureReport(const Failure& failure, ChannelTable& channels) {
  WriteOut(FailureReport(failure));
  channels.CloseAllQuietly();
}

void AwaitKeyAtConsole() {
  if (!KeyCanBeAwaited()) return;
  WriteOut(kKeyPrompt);
  Pause();
  WaitForKey();
  WriteOut(kLineEnd);
}

}  // namespace platform
