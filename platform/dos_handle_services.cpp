// File handles: closing one, and the date and time of an open file.
#include "platform/dos_services.h"
#include "platform/file_date_time.h"

namespace platform {

void CloseFileHandle(DosMachine& machine, Registers& r) {
  if (!machine.handles().IsFileHandle(r.bx)) return SetError(r, kDosInvalidHandle);
  machine.handles().Close(r.bx);
  ClearCarry(r);
}

// al 0: cx time and dx date of handle bx; al 1: sets them.
void FileDateTime(DosMachine& machine, Registers& r) {
  const uint8_t sub = LowByte(r.ax);
  if (sub > 1) return SetError(r, kDosInvalidFunction);
  if (!machine.handles().IsFileHandle(r.bx)) return SetError(r, kDosInvalidHandle);
  const int fd = machine.handles().HostDescriptor(r.bx);
  if (sub == 0)
    GetDateTime(fd, r);
  else
    SetDateTime(fd, r);
}

}  // namespace platform
