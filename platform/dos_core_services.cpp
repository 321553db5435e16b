// Version and break flag.
#include <string>

#include "platform/break_keys.h"
#include "platform/dos_services.h"

namespace platform {
namespace {

constexpr uint8_t kReportedMajor = 5;
constexpr uint8_t kReportedMinor = 0;

}  // namespace

void GetVersion(DosMachine&, Registers& r) {
  r.ax = static_cast<uint16_t>(kReportedMinor << 8 | kReportedMajor);
  r.bx = 0;
  r.cx = 0;
}

// al 0 reads the flag into dl, al 1 sets it from dl. Off means that the
// break keys have no effect.
void BreakFlag(DosMachine&, Registers& r) {
  const uint8_t sub = LowByte(r.ax);
  if (sub == 0) {
    r.dx = static_cast<uint16_t>((r.dx & 0xFF00) | (BreakKeysSuppressed() ? 0 : 1));
  } else if (sub == 1) {
    if (LowByte(r.dx) == 0)
      SuppressBreakKeys();
    else
      RestoreBreakKeys();
  }
}

}  // namespace platform
