// Binary files on Windows: reads and writes at the file's position through
// its system handle, room taken beforehand, and the file cut back and given
// its time again.
#include "files/binary_file.h"

#include <windows.h>

#include <algorithm>

#include "host/host-win32.h"
#include "host/host_error.h"

namespace platform {
namespace {

using enum FailureNumber;

[[noreturn]] void FailLast(HostStep step) {
  FailHost(static_cast<int>(GetLastError()), step);
}

}  // namespace

FailureNumber BinaryFile::TryReadAt(char* into, size_t count, size_t& done) {
  done = 0;
  while (done < count) {
    OVERLAPPED at = OverlappedAt(position_);
    DWORD got = 0;
    const DWORD asked = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
    if (!ReadFile(HandleOf(fd_), into + done, asked, &got, &at)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      return HostFailureNumber(static_cast<int>(error), HostStep::kRead);
    }
    if (got == 0) break;
    done += got;
    position_ += got;
  }
  return kNone;
}

FailureNumber BinaryFile::TryWriteAt(const char* from, size_t count) {
  size_t done = 0;
  while (done < count) {
    OVERLAPPED at = OverlappedAt(position_);
    DWORD put = 0;
    const DWORD asked = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
    if (!WriteFile(HandleOf(fd_), from + done, asked, &put, &at))
      return HostFailureNumber(static_cast<int>(GetLastError()), HostStep::kWrite);
    if (put == 0) return kDiskFull;
    done += put;
    position_ += put;
  }
  return kNone;
}

// The file's allocation is set to hold length bytes; its length stays.
bool BinaryFile::Reserve(int64_t length) {
  if (length <= 0) return true;
  FILE_ALLOCATION_INFO allocation{};
  allocation.AllocationSize.QuadPart = length;
  if (SetFileInformationByHandle(HandleOf(fd_), FileAllocationInfo, &allocation, sizeof allocation))
    return true;
  const DWORD error = GetLastError();
  return error != ERROR_DISK_FULL && error != ERROR_HANDLE_DISK_FULL;
}

void BinaryFile::Truncate(int64_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = length;
  if (!SetFileInformationByHandle(HandleOf(fd_), FileEndOfFileInfo, &end, sizeof end))
    FailLast(HostStep::kWrite);
}

void BinaryFile::Restore(const FileStatus& status) {
  Truncate(status.size);
  const FILETIME modified = FileTimeOf(status.modified);
  if (!SetFileTime(HandleOf(fd_), nullptr, nullptr, &modified)) FailLast(HostStep::kWrite);
}

}  // namespace platform
