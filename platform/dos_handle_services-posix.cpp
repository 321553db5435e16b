// File handles: a DOS handle table over host descriptors, and the packed
// local date and time of an open file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>
#include <string>

#include "platform/dos_name.h"
#include "platform/dos_services.h"
#include "platform/dos_time.h"
#include "platform/file_date_time.h"

namespace platform {
namespace {

constexpr uint16_t kDosInvalidAccess = 12;
constexpr uint8_t kAccessMask = 0x07;

uint16_t OpenError(int host_error) {
  switch (host_error) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyFiles;
    default:
      return kDosAccessDenied;
  }
}

int HostAccess(uint8_t access) {
  if (access == 1) return O_WRONLY;
  return access == 2 ? O_RDWR : O_RDONLY;
}

// Opens a regular file without waiting on a FIFO; 0 or the host error.
int OpenHostFile(const std::string& path, int access, int& fd) {
  fd = open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno;
  fcntl(fd, F_SETFL, 0);
  return 0;
}

// The local time of a host time, within the years DOS can hold.
std::tm DosLocalTime(time_t when) {
  std::tm t{};
  localtime_r(&when, &t);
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
  if (host.error != 0) return SetError(r, OpenError(host.error));
  struct stat info;
  if (!host.exists || stat(host.path.c_str(), &info) != 0) return SetError(r, kDosFileNotFound);
  // A directory is no file; a file without its owner's write bit is read-only.
  if (S_ISDIR(info.st_mode) || (access != 0 && (info.st_mode & S_IWUSR) == 0))
    return SetError(r, kDosAccessDenied);
  HandleTable& handles = machine.handles();
  const int handle = handles.FreeHandle();
  if (handle < 0) return SetError(r, kDosTooManyFiles);
  int fd;
  if (const int error = OpenHostFile(host.path, HostAccess(access), fd))
    return SetError(r, OpenError(error));
  handles.Attach(static_cast<uint16_t>(handle), fd);
  r.ax = static_cast<uint16_t>(handle);
  ClearCarry(r);
}

void GetDateTime(int fd, Registers& r) {
  struct stat info;
  if (fstat(fd, &info) != 0) return SetError(r, kDosAccessDenied);
  const std::tm t = DosLocalTime(info.st_mtim.tv_sec);
  r.cx = PackTime(t);
  r.dx = PackDate(t);
  ClearCarry(r);
}

// The access time stays; the modification time becomes the given one.
void SetDateTime(int fd, Registers& r) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, {HostTime(r.cx, r.dx), 0}};
  if (futimens(fd, times) != 0) return SetError(r, kDosAccessDenied);
  ClearCarry(r);
}

}  // namespace platform
