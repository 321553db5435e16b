// File handles: only the standard handles so far.
#include "platform/dos_services.h"

namespace platform {

void OpenFileHandle(DosMachine&, CpuRegisters& r) {
  SetError(r, kDosInvalidFunction);
}
void CloseFileHandle(DosMachine&, CpuRegisters& r) {
  SetError(r, kDosInvalidFunction);
}
void FileDateTime(DosMachine&, CpuRegisters& r) {
  SetError(r, kDosInvalidFunction);
}

int HostDescriptor(uint16_t handle) {
  return handle <= 2 ? handle : -1;
}

}  // namespace platform
