// The handlers of the emulated services, one a function, and what they share.
#pragma once

#include <cstdint>

#include "dos/dos_machine.h"

namespace platform {

using ServiceHandler = void (*)(DosMachine&, dosproc::Registers&);

// Sets the carry and puts the DOS error code in ax.
inline void SetError(dosproc::Registers& r, uint16_t code) {
  r.flags |= kCarryFlag;
  r.ax = code;
}
// Clears the carry.
inline void ClearCarry(dosproc::Registers& r) {
  r.flags &= static_cast<uint16_t>(~kCarryFlag);
}

// Return the high and the low byte of a word.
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
void GetVersion(DosMachine&, dosproc::Registers&);         // 30h
void BreakFlag(DosMachine&, dosproc::Registers&);          // 33h
void DeviceInformation(DosMachine&, dosproc::Registers&);  // 44h
void FileAttributes(DosMachine&, dosproc::Registers&);     // 43h

// Interrupt 21h: drives and directories.
void GetCurrentDrive(DosMachine&, dosproc::Registers&);      // 19h
void GetFreeSpace(DosMachine&, dosproc::Registers&);         // 36h
void ChangeDirectory(DosMachine&, dosproc::Registers&);      // 3Bh
void GetCurrentDirectory(DosMachine&, dosproc::Registers&);  // 47h

// Interrupt 21h: file handles.
void OpenFileHandle(DosMachine&, dosproc::Registers&);   // 3Dh
void CloseFileHandle(DosMachine&, dosproc::Registers&);  // 3Eh
void FileDateTime(DosMachine&, dosproc::Registers&);     // 57h

// Interrupt 13h: disk sectors.
void VerifySectors(DosMachine&, dosproc::Registers&);  // 04h

}  // namespace platform
