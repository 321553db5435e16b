// Drives and directories: not answered yet.
#include "platform/dos_services.h"

namespace platform {

void GetCurrentDrive(DosMachine&, CpuRegisters& r) {
  SetError(r, kDosInvalidFunction);
}
void GetFreeSpace(DosMachine&, CpuRegisters& r) {
  SetError(r, kDosInvalidFunction);
}
void ChangeDirectory(DosMachine&, CpuRegisters& r) {
  SetError(r, kDosInvalidFunction);
}
void GetCurrentDirectory(DosMachine&, CpuRegisters& r) {
  SetError(r, kDosInvalidFunction);
}
void VerifySectors(DosMachine&, CpuRegisters& r) {
  SetError(r, kDosInvalidFunction);
}

}  // namespace platform
