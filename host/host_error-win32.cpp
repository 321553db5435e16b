// The one table from Win32 errors to the failure numbers of the run.
#include <windows.h>

#include <string>

#include "host/host_error_rows.h"

namespace platform {
namespace {

using enum FailureNumber;

// Rows for one step come before the row for any step.
constexpr HostErrorRow kHostErrors[] = {
    {ERROR_TOO_MANY_OPEN_FILES, HostStep::kOpenInput, kFileNotFound},  // no free handle
    {ERROR_TOO_MANY_OPEN_FILES, kAnyStep, kTooManyFiles},
    {ERROR_CANNOT_MAKE, HostStep::kCreateWork, kTooManyFiles},  // a full directory
    {ERROR_FILE_NOT_FOUND, kAnyStep, kFileNotFound},
    {ERROR_PATH_NOT_FOUND, kAnyStep, kPathNotFound},
    {ERROR_DIRECTORY, kAnyStep, kPathNotFound},
    {ERROR_INVALID_DRIVE, kAnyStep, kPathNotFound},
    {ERROR_DISK_FULL, kAnyStep, kDiskFull},
    {ERROR_HANDLE_DISK_FULL, kAnyStep, kDiskFull},
    {ERROR_FILE_TOO_LARGE, kAnyStep, kDiskFull},
    {ERROR_WRITE_PROTECT, kAnyStep, kPermissionDenied},      // write-protected disk
    {ERROR_SHARING_VIOLATION, kAnyStep, kPermissionDenied},  // shared against us
    {ERROR_LOCK_VIOLATION, kAnyStep, kPermissionDenied},     // locked
    {ERROR_USER_MAPPED_FILE, kAnyStep, kPermissionDenied},
    {ERROR_ACCESS_DENIED, kAnyStep, kPathFileAccessError},
    {ERROR_INVALID_ACCESS, kAnyStep, kPathFileAccessError},
    {ERROR_CANT_ACCESS_FILE, kAnyStep, kPathFileAccessError},
    {ERROR_INVALID_HANDLE, kAnyStep, kPathFileAccessError},
    {ERROR_UNABLE_TO_REMOVE_REPLACED, kAnyStep, kPathFileAccessError},  // ReplaceFileW's
    {ERROR_UNABLE_TO_MOVE_REPLACEMENT, kAnyStep, kPathFileAccessError},
    {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, kAnyStep, kPathFileAccessError},
    {ERROR_FILENAME_EXCED_RANGE, kAnyStep, kBadFileName},
    {ERROR_INVALID_NAME, kAnyStep, kBadFileName},
    {ERROR_BAD_PATHNAME, kAnyStep, kBadFileName},
    {ERROR_INVALID_PARAMETER, kAnyStep, kBadFileName},
    {ERROR_FILE_EXISTS, kAnyStep, kFileAlreadyExists},
    {ERROR_ALREADY_EXISTS, kAnyStep, kFileAlreadyExists},
    {ERROR_DIR_NOT_EMPTY, kAnyStep, kFileAlreadyExists},
    {ERROR_NOT_SAME_DEVICE, kAnyStep, kRenameAcrossDisks},
    {ERROR_BAD_UNIT, kAnyStep, kDeviceUnavailable},  // a unit the host does not know
    {ERROR_DEV_NOT_EXIST, kAnyStep, kDeviceUnavailable},
    {ERROR_BAD_NETPATH, kAnyStep, kDeviceUnavailable},
    {ERROR_OUT_OF_PAPER, kAnyStep, kOutOfPaper},
    {ERROR_WRITE_FAULT, kAnyStep, kDeviceFault},
    {ERROR_NOT_READY, kAnyStep, kDiskNotReady},  // drive without a disk
    {ERROR_NOT_DOS_DISK, kAnyStep, kDiskMediaError},
    {ERROR_UNRECOGNIZED_MEDIA, kAnyStep, kDiskMediaError},
    {ERROR_SECTOR_NOT_FOUND, kAnyStep, kDiskMediaError},
    {ERROR_CRC, kAnyStep, kDiskMediaError},
    {ERROR_SEM_TIMEOUT, kAnyStep, kDeviceTimeout},
    {ERROR_NOT_ENOUGH_MEMORY, kAnyStep, kOutOfMemory},
    {ERROR_OUTOFMEMORY, kAnyStep, kOutOfMemory},
    {ERROR_READ_FAULT, kAnyStep, kDeviceIoError},
    {ERROR_GEN_FAILURE, kAnyStep, kDeviceIoError},
};

}  // namespace

// HostFailureNumber walks these rows from the top and takes the first that matches.
// ERROR_TOO_MANY_OPEN_FILES at kOpenInput thus gives kFileNotFound, while at kRead it passes that
// row and gives kTooManyFiles. ERROR_CANNOT_MAKE has a row for kCreateWork alone, so at kRead it
// ends as kDeviceIoError.
std::span<const HostErrorRow> HostErrorRows() {
  // The span takes its length from the array and points at static storage, so it stays valid after
  // the return and a new row needs no count changed.
  return kHostErrors;
}

// The system's message without its closing full stop and line end.
std::string HostErrorText(int host_error) {
  char text[256];
  // No values are passed for inserts, so FORMAT_MESSAGE_IGNORE_INSERTS has to stay: it leaves
  // marks such as %1 in the text as they are. The size returned does not count the closing null.
  DWORD size =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(host_error), MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT),
                     text, sizeof text, nullptr);
  // Zero means that there was no such text or that it did not fit; the number then stands in, so
  // the caller still has a cause to show.
  if (size == 0) return "error " + std::to_string(host_error);
  // Error 5 comes as "Access is denied." with a line end, 19 characters, and is cut to 16. The
  // size is tested first, so a text of nothing but these characters stops at 0 instead of being
  // read before its start.
  while (size > 0 && (text[size - 1] == '\r' || text[size - 1] == '\n' || text[size - 1] == '.'))
    --size;
  // The length is passed because the characters cut off are still in the buffer.
  return std::string(text, size);
}

}  // namespace platform
