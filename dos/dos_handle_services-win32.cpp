// File handles on Windows: the probe and the open behind a DOS handle, over
// descriptors of system handles, and the modification time of an open file.
#include <ctime>
#include <string>

#include "dos/dos_services.h"
#include "dos/file_date_time.h"
#include "files/file_open.h"
#include "host/host-win32.h"

namespace platform {
namespace {

DWORD HostAccess(uint8_t access) {
  if (access == 1) return GENERIC_WRITE;
  return access == 2 ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
}

}  // namespace

uint16_t OpenError(int host_error) {
  switch (static_cast<DWORD>(host_error)) {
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

EntryKind ProbeEntry(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(HostPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::kMissing;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::kDirectory;
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? EntryKind::kReadOnlyFile : EntryKind::kFile;
}

// A file on a disk only, never a pipe or device.
int OpenHostFile(const std::string& path, uint8_t access, int& fd) {
  const HANDLE handle =
      CreateFileW(HostPath(path).c_str(), HostAccess(access), FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return ERROR_ACCESS_DENIED;
  }
  fd = DescriptorOf(handle, 0);
  return fd < 0 ? ERROR_TOO_MANY_OPEN_FILES : 0;
}

bool FileModifiedTime(int fd, time_t& when) {
  FILETIME modified;
  if (!GetFileTime(HandleOf(fd), nullptr, nullptr, &modified)) return false;
  when = TimeOf(modified).seconds;
  return true;
}

bool SetFileModifiedTime(int fd, time_t when) {
  const FILETIME modified = FileTimeOf({when, 0});
  return SetFileTime(HandleOf(fd), nullptr, nullptr, &modified) != 0;
}

}  // namespace platform
