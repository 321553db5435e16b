// File handles on a POSIX host: the probe and the open behind a DOS handle,
// and the modification time of an open file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "dos/dos_services.h"
#include "dos/file_date_time.h"
#include "files/file_open.h"

namespace platform {
namespace {

int HostAccess(uint8_t access) {
  if (access == 1) return O_WRONLY;
  return access == 2 ? O_RDWR : O_RDONLY;
}

}  // namespace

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

// A file without its owner's write bit is read-only.
EntryKind ProbeEntry(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return EntryKind::kMissing;
  if (S_ISDIR(info.st_mode)) return EntryKind::kDirectory;
  return (info.st_mode & S_IWUSR) == 0 ? EntryKind::kReadOnlyFile : EntryKind::kFile;
}

// Opened without waiting on a FIFO, then blocking again.
int OpenHostFile(const std::string& path, uint8_t access, int& fd) {
  fd = open(path.c_str(), HostAccess(access) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno;
  fcntl(fd, F_SETFL, 0);
  return 0;
}

bool FileModifiedTime(int fd, time_t& when) {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  when = info.st_mtim.tv_sec;
  return true;
}

bool SetFileModifiedTime(int fd, time_t when) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
  return futimens(fd, times) == 0;
}

}  // namespace platform
