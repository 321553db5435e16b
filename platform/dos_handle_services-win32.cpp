// File handles on Windows: a DOS handle table over descriptors of system
// handles, and the packed local date and time of an open file.
#include <array>
#include <cerrno>
#include <ctime>
#include <string>

#include "platform/dos_name.h"
#include "platform/dos_services.h"
#include "platform/dos_time.h"
#include "platform/file_date_time.h"
#include "platform/host-win32.h"

namespace platform {
namespace {

constexpr uint16_t kDosInvalidAccess = 12;
constexpr uint8_t kAccessMask = 0x07;

uint16_t OpenError(DWORD host_error) {
  switch (host_error) {
    case ERROR_FILE_NOT_FOUND:
      return kDosFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILENAME_EXCED_RANGE:
      return kDosPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kDosTooManyFiles;
    default:
      return kDosAccessDenied;
  }
}

DWORD HostAccess(uint8_t access) {
  if (access == 1) return GENERIC_WRITE;
  return access == 2 ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
}

// Opens a file on a disk, never a pipe or device; 0 or the host error.
DWORD OpenHostFile(const std::string& path, DWORD access, int& fd) {
  const HANDLE handle = CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError();
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return ERROR_ACCESS_DENIED;
  }
  fd = DescriptorOf(handle, 0);
  return fd < 0 ? ERROR_TOO_MANY_OPEN_FILES : 0;
}

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksTo1970 = 116444736000000000LL;

// The local time of a host time, within the years DOS can hold.
std::tm DosLocalTime(time_t when) {
  std::tm t{};
  localtime_s(&t, &when);
  return WithinDosYears(t);
}

}  // namespace

// al: 0 read, 1 write, 2 both; ds:dx the ASCIIZ name; the handle in ax.
void OpenFileHandle(DosMachine& machine, Registers& r) {
  const uint8_t access = LowByte(r.ax) & kAccessMask;
  if (access > 2) return SetError(r, kDosInvalidAccess);
  std::string name;
  if (!machine.ReadAsciiz(r.ds, r.dx, name)) return SetError(r, kDosInvalidAddress);
  const HostName host = machine.names().Resolve(name);
  if (host.error != 0) return SetError(r, OpenError(static_cast<DWORD>(host.error)));
  const DWORD attributes = GetFileAttributesW(Wide(host.path).c_str());
  if (!host.exists || attributes == INVALID_FILE_ATTRIBUTES) return SetError(r, kDosFileNotFound);
  // A directory is no file; a read-only file is not opened to write.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      (access != 0 && (attributes & FILE_ATTRIBUTE_READONLY) != 0))
    return SetError(r, kDosAccessDenied);
  HandleTable& handles = machine.handles();
  const int handle = handles.FreeHandle();
  if (handle < 0) return SetError(r, kDosTooManyFiles);
  int fd = -1;
  if (const DWORD error = OpenHostFile(host.path, HostAccess(access), fd))
    return SetError(r, OpenError(error));
  handles.Attach(static_cast<uint16_t>(handle), fd);
  r.ax = static_cast<uint16_t>(handle);
  ClearCarry(r);
}

void GetDateTime(int fd, Registers& r) {
  FILETIME modified;
  if (!GetFileTime(HandleOf(fd), nullptr, nullptr, &modified)) return SetError(r, kDosAccessDenied);
  const int64_t ticks =
      static_cast<int64_t>((uint64_t{modified.dwHighDateTime} << 32) | modified.dwLowDateTime);
  const std::tm t = DosLocalTime(static_cast<time_t>((ticks - kTicksTo1970) / kTicksPerSecond));
  r.cx = PackTime(t);
  r.dx = PackDate(t);
  ClearCarry(r);
}

// The access time stays; the modification time becomes the given one.
void SetDateTime(int fd, Registers& r) {
  const uint64_t ticks =
      static_cast<uint64_t>(int64_t{HostTime(r.cx, r.dx)} * kTicksPerSecond + kTicksTo1970);
  const FILETIME modified = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  if (!SetFileTime(HandleOf(fd), nullptr, nullptr, &modified)) return SetError(r, kDosAccessDenied);
  ClearCarry(r);
}

}  // namespace platform
