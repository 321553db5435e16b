// Device information and file attributes on Windows.
#include <string>

#include "platform/dos_name.h"
#include "platform/dos_services.h"
#include "platform/host-win32.h"
#include "platform/host_error.h"

namespace platform {
namespace {

constexpr uint16_t kAttributeMask = 0x27;  // read-only, hidden, system, archive
constexpr uint16_t kAttributeDirectory = 0x10;

constexpr uint16_t kDeviceIsCharacter = 0x80;
constexpr uint16_t kDeviceConsoleIn = 0x01;
constexpr uint16_t kDeviceConsoleOut = 0x02;

uint16_t DosErrorFor(int host_error) {
  return host_error == ERROR_FILE_NOT_FOUND ? kDosFileNotFound : kDosPathNotFound;
}

}  // namespace

// al 0: the device word of a handle; the standard handles on a console are
// the console.
void DeviceInformation(DosMachine& machine, Registers& r) {
  if (LowByte(r.ax) != 0) return SetError(r, kDosInvalidFunction);
  const int fd = machine.handles().HostDescriptor(r.bx);
  const HANDLE handle = fd < 0 ? INVALID_HANDLE_VALUE : HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return SetError(r, kDosInvalidHandle);
  uint16_t word = 2;  // a file
  if (GetFileType(handle) == FILE_TYPE_CHAR) {
    word = kDeviceIsCharacter;
    DWORD mode;
    if (GetConsoleMode(handle, &mode)) word |= (r.bx == 0 ? kDeviceConsoleIn : kDeviceConsoleOut);
  }
  r.dx = word;
  ClearCarry(r);
}

// al 0: the attributes of ds:dx in cx, DOS's own bits of the host's; the
// carry when nothing of that name can be found. A device that fails on the
// way is DOS's critical error and ends the run with its failure.
void FileAttributes(DosMachine& machine, Registers& r) {
  if (LowByte(r.ax) != 0) return SetError(r, kDosInvalidFunction);
  std::string name;
  if (!machine.ReadAsciiz(r.ds, r.dx, name)) return SetError(r, kDosInvalidAddress);
  const HostName host = machine.names().Resolve(name);
  if (IsDeviceFailure(host.error)) FailHost(host.error, HostStep::kOther);
  if (host.error != 0) return SetError(r, DosErrorFor(host.error));
  if (!host.exists) return SetError(r, kDosFileNotFound);
  const DWORD attributes = GetFileAttributesW(Wide(host.path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const int error = static_cast<int>(GetLastError());
    if (IsDeviceFailure(error)) FailHost(error, HostStep::kOther);
    return SetError(r, kDosFileNotFound);
  }
  r.cx = static_cast<uint16_t>(attributes & (kAttributeMask | kAttributeDirectory));
  ClearCarry(r);
}

}  // namespace platform
