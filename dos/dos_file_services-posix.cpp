// Device information and file attributes on a POSIX host.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "dos/dos_services.h"
#include "files/file_probe.h"
#include "names/entry_attributes-posix.h"

namespace platform {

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
  attributes = DosAttributesOf(info.st_mode);
  return 0;
}

uint16_t AttributesError(int host_error) {
  return host_error == ENOENT ? kDosFileNotFound : kDosPathNotFound;
}

}  // namespace platform
