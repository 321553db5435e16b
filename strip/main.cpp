// The entry: the command tail, break keys off, the run, the failure report
// and the exit status.
#include <signal.h>

#include <cstdio>
#include <string>

#include "dosproc/registers.h"
#include "dosproc/request.h"
#include "platform/break_keys.h"
#include "platform/channels.h"
#include "platform/dos_machine.h"
#include "platform/failure.h"
#include "platform/failure_report.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "strip/run.h"
#include "strip/status_display.h"

namespace {

constexpr uint16_t kGetVersion = 0x3000;
constexpr uint16_t kSetBreakFlag = 0x3301;

// The arguments joined by single blanks, as typed.
std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

dosproc::Registers Request(uint16_t ax, uint16_t dx = 0) {
  dosproc::Registers in{};
  in.ax = ax;
  in.dx = dx;
  return dosproc::Request(dosproc::kDosServices, in);
}

// Whether DOS is 2.10 or later; 2.00 to 2.09 are refused with a message,
// anything older silently.
bool DosVersionSupported() {
  const dosproc::Registers version = Request(kGetVersion);
  const int major = version.ax & 0xFF, minor = version.ax >> 8;
  if (major < 2) return false;
  if (major == 2 && minor < 10) {
    const std::string refusal = "\r\nRequires DOS 2.10 or later\r\n";
    fwrite(refusal.data(), 1, refusal.size(), stdout);
    return false;
  }
  return true;
}

// Runs with a display on the controlling terminal; a failure is reported
// with the location of the step the run was at.
int RunAndReport(const std::string& tail) {
  platform::Screen screen;
  platform::Terminal terminal;
  strip::StatusDisplay display(screen, &terminal);
  platform::ChannelTable& channels = platform::DosMachine::Instance().channels();
  strip::RunState state;
  try {
    const int status = strip::Run(display, channels, state, tail);
    display.Finish();
    return status;
  } catch (platform::Failure& failure) {
    display.Finish();
    failure.location = state.step;
    platform::WriteFailureReport(failure, channels);
    return strip::kNotCompleted;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A closed standard output must not end the report half-way.
  signal(SIGPIPE, SIG_IGN);
  // A SIGTERM or SIGHUP leaves the shell's text uncoloured as well.
  platform::SetSignalCleanup(platform::ResetTerminalPenOnSignal);
  if (!DosVersionSupported()) return strip::kNotCompleted;
  Request(kSetBreakFlag, 0);
  const int status = RunAndReport(CommandTail(argc, argv));
  Request(kSetBreakFlag, 1);
  return status;
}
