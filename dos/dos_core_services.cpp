// Version, break flag, device information and file attributes.
#include <string>

#include "dos/dos_services.h"
#include "files/file_probe.h"
#include "host/break_keys.h"
#include "host/host_error.h"
#include "names/dos_name.h"

namespace platform {
namespace {

constexpr uint8_t kReportedMajor = 5;
constexpr uint8_t kReportedMinor = 0;

constexpr uint16_t kDeviceIsCharacter = 0x80;
constexpr uint16_t kDeviceConsoleIn = 0x01;
constexpr uint16_t kDeviceConsoleOut = 0x02;
constexpr uint16_t kDeviceFileOnC = 0x02;  // drive C, a file

}  // namespace

void GetVersion(DosMachine&, dosproc::Registers& r) {
  r.ax = static_cast<uint16_t>(kReportedMinor << 8 | kReportedMajor);
  r.bx = 0;
  r.cx = 0;
}

// al 0 reads the flag into dl, al 1 sets it from dl. Off means that the
// break keys have no effect.
void BreakFlag(DosMachine&, dosproc::Registers& r) {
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

// al 0: the device word of a handle; the standard handles on the console
// are the console.
void DeviceInformation(DosMachine& machine, dosproc::Registers& r) {
  if (LowByte(r.ax) != 0) return SetError(r, kDosInvalidFunction);
  const int fd = machine.handles().HostDescriptor(r.bx);
  const HandleKind kind = fd < 0 ? HandleKind::kInvalid : ProbeHandle(fd);
  if (kind == HandleKind::kInvalid) return SetError(r, kDosInvalidHandle);
  uint16_t word = kDeviceFileOnC;
  if (kind != HandleKind::kFile) {
    word = kDeviceIsCharacter;
    if (kind == HandleKind::kConsole) word |= (r.bx == 0 ? kDeviceConsoleIn : kDeviceConsoleOut);
  }
  r.dx = word;
  ClearCarry(r);
}

// al 0: the attributes of ds:dx in cx; the carry when nothing of that name
// can be found. A device that fails on the way is DOS's critical error and
// ends the run with its failure.
void FileAttributes(DosMachine& machine, dosproc::Registers& r) {
  if (LowByte(r.ax) != 0) return SetError(r, kDosInvalidFunction);
  std::string name;
  if (!machine.ReadAsciiz(r.ds, r.dx, name)) return SetError(r, kDosInvalidAddress);
  const HostName host = machine.names().Resolve(name);
  if (IsDeviceFailure(host.error)) FailHost(host.error, HostStep::kOther);
  if (host.error != 0) return SetError(r, AttributesError(host.error));
  if (!host.exists) return SetError(r, kDosFileNotFound);
  // The look that found the entry may have told its attributes already.
  uint16_t attributes = static_cast<uint16_t>(host.attributes);
  if (const int error = host.attributes >= 0 ? 0 : HostAttributes(host.path, attributes)) {
    if (IsDeviceFailure(error)) FailHost(error, HostStep::kOther);
    return SetError(r, kDosFileNotFound);
  }
  r.cx = attributes;
  ClearCarry(r);
}

}  // namespace platform
