// Device information and file attributes on Windows.
#include <string>

#include "dos/dos_services.h"
#include "files/file_probe.h"
#include "host/host-win32.h"

namespace platform {
namespace {

constexpr uint16_t kAttributeMask = 0x27;  // read-only, hidden, system, archive
constexpr uint16_t kAttributeDirectory = 0x10;

}  // namespace

// A character device with a console mode is the console.
HandleKind ProbeHandle(int fd) {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return HandleKind::kInvalid;
  if (GetFileType(handle) != FILE_TYPE_CHAR) return HandleKind::kFile;
  DWORD mode;
  return GetConsoleMode(handle, &mode) ? HandleKind::kConsole : HandleKind::kCharacterDevice;
}

// DOS's own bits of the host's.
int HostAttributes(const std::string& path, uint16_t& attributes) {
  const DWORD host = GetFileAttributesW(HostPath(path).c_str());
  if (host == INVALID_FILE_ATTRIBUTES) return static_cast<int>(GetLastError());
  attributes = static_cast<uint16_t>(host & (kAttributeMask | kAttributeDirectory));
  return 0;
}

uint16_t AttributesError(int host_error) {
  return host_error == ERROR_FILE_NOT_FOUND ? kDosFileNotFound : kDosPathNotFound;
}

}  // namespace platform
