// The handlers of the emulated services, one a function, and what they share.
#pragma once

#include <cstdint>

#include "platform/dos_machine.h"

namespace platform {

using ServiceHandler = void (*)(DosMachine&, CpuRegisters&);

// Sets the carry and the DOS error code in ax.
inline void SetError(CpuRegisters& r, uint16_t code) {
  r.flags |= kCarryFlag;
  r.ax = code;
}
inline void ClearCarry(CpuRegisters& r) {
  r.flags &= static_cast<uint16_t>(~kCarryFlag);
}

inline uint8_t HighByte(uint16_t word) {
  return static_cast<uint8_t>(word >> 8);
}
inline uint8_t LowByte(uint16_t word) {
  return static_cast<uint8_t>(word & 0xFF);
}

// DOS error codes the handlers answer with.
constexpr uint16_t kDosInvalidFunction = 1;
constexpr uint16_t kDosFileNotFound = 2;
constexpr uint16_t kDosPathNotFound = 3;
constexpr uint16_t kDosTooManyFiles = 4;
constexpr uint16_t kDosAccessDenied = 5;
constexpr uint16_t kDosInvalidHandle = 6;
constexpr uint16_t kDosInvalidAddress = 9;
constexpr uint16_t kDosInvalidDrive = 15;

// Interrupt 21h: version, break flag, device information, attributes.
void GetVersion(DosMachine&, CpuRegisters&);         // 30h
void BreakFlag(DosMachine&, CpuRegisters&);          // 33h
void DeviceInformation(DosMachine&, CpuRegisters&);  // 44h
void FileAttributes(DosMachine&, CpuRegisters&);     // 43h

// Interrupt 21h: drives and directories.
void GetCurrentDrive(DosMachine&, CpuRegisters&);      // 19h
void GetFreeSpace(DosMachine&, CpuRegisters&);         // 36h
void ChangeDirectory(DosMachine&, CpuRegisters&);      // 3Bh
void GetCurrentDirectory(DosMachine&, CpuRegisters&);  // 47h

// Interrupt 21h: file handles.
void OpenFileHandle(DosMachine&, CpuRegisters&);   // 3Dh
void CloseFileHandle(DosMachine&, CpuRegisters&);  // 3Eh
void FileDateTime(DosMachine&, CpuRegisters&);     // 57h

// Interrupt 13h: disk sectors.
void VerifySectors(DosMachine&, CpuRegisters&);  // 04h

}  // namespace platform
