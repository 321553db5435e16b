// Device information and file attributes on a POSIX host.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "dos/dos_services.h"
#include "files/file_probe.h"

namespace platform {
namespace {

constexpr uint16_t kAttributeReadOnly = 0x01;
constexpr uint16_t kAttributeDirectory = 0x10;
constexpr uint16_t kAttributeArchive = 0x20;

}  // namespace

// A character device on a terminal is the console.
HandleKind ProbeHandle(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return HandleKind::kInvalid;
  if (!S_ISCHR(info.st_mode)) return HandleKind::kFile;
  return isatty(fd) ? HandleKind::kConsole : HandleKind::kCharacterDevice;
}

// A directory, else an archive; read-only without its owner's write bit.
int HostAttributes(const std::string& path, uint16_t& attributes) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return errno;
  attributes = S_ISDIR(info.st_mode) ? kAttributeDirectory : kAttributeArchive;
  if ((info.st_mode & S_IWUSR) == 0) attributes |= kAttributeReadOnly;
  return 0;
}

uint16_t AttributesError(int host_error) {
  return host_error == ENOENT ? kDosFileNotFound : kDosPathNotFound;
}

}  // namespace platform
