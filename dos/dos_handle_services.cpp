// File handles: opening and closing one, and the date and time of an open
// file.
#include <ctime>
#include <string>

#include "dos/dos_services.h"
#include "dos/dos_time.h"
#include "dos/file_date_time.h"
#include "files/file_open.h"
#include "host/process.h"
#include "names/dos_name.h"

namespace platform {
namespace {

constexpr uint16_t kDosInvalidAccess = 12;
constexpr uint8_t kAccessMask = 0x07;

void GetDateTime(int fd, dosproc::Registers& r) {
  time_t when;
  if (!FileModifiedTime(fd, when)) return SetError(r, kDosAccessDenied);
  const std::tm t = WithinDosYears(LocalTime(when));
  r.cx = PackTime(t);
  r.dx = PackDate(t);
  ClearCarry(r);
}

void SetDateTime(int fd, dosproc::Registers& r) {
  if (!SetFileModifiedTime(fd, HostTime(r.cx, r.dx))) return SetError(r, kDosAccessDenied);
  ClearCarry(r);
}

}  // namespace

// al: 0 read, 1 write, 2 both; ds:dx the ASCIIZ name; the handle in ax.
void OpenFileHandle(DosMachine& machine, dosproc::Registers& r) {
  const uint8_t access = LowByte(r.ax) & kAccessMask;
  if (access > 2) return SetError(r, kDosInvalidAccess);
  std::string name;
  if (!machine.ReadAsciiz(r.ds, r.dx, name)) return SetError(r, kDosInvalidAddress);
  const HostName host = machine.names().Resolve(name);
  if (host.error != 0) return SetError(r, OpenError(host.error));
  const EntryKind kind = host.exists ? ProbeEntry(host.path) : EntryKind::kMissing;
  if (kind == EntryKind::kMissing) return SetError(r, kDosFileNotFound);
  // A directory is no file; a read-only file is not opened to write.
  if (kind == EntryKind::kDirectory || (access != 0 && kind == EntryKind::kReadOnlyFile))
    return SetError(r, kDosAccessDenied);
  HandleTable& handles = machine.handles();
  const int handle = handles.FreeHandle();
  if (handle < 0) return SetError(r, kDosTooManyFiles);
  int fd = -1;
  if (const int error = OpenHostFile(host.path, access, fd)) return SetError(r, OpenError(error));
  handles.Attach(static_cast<uint16_t>(handle), fd);
  r.ax = static_cast<uint16_t>(handle);
  ClearCarry(r);
}

void CloseFileHandle(DosMachine& machine, dosproc::Registers& r) {
  if (!machine.handles().IsFileHandle(r.bx)) return SetError(r, kDosInvalidHandle);
  machine.handles().Close(r.bx);
  ClearCarry(r);
}

// al 0: cx time and dx date of handle bx; al 1: sets them, leaving the access
// time.
void FileDateTime(DosMachine& machine, dosproc::Registers& r) {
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
