// The one loop that writes a whole piece to a descriptor, on Windows.
#include "host/write_all.h"

#include <windows.h>

#include <algorithm>

#include "host/host-win32.h"

namespace platform {

int WriteAll(int fd, const char* data, size_t size, size_t& done, WriteCall) {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  size_t at = 0;
  while (at < size) {
    DWORD put = 0;
    const DWORD asked = static_cast<DWORD>(std::min<size_t>(size - at, 1u << 30));
    if (!WriteFile(handle, data + at, asked, &put, nullptr))
      return static_cast<int>(GetLastError());
    if (put == 0) return ERROR_DISK_FULL;
    at += put;
    done += put;
  }
  return 0;
}

}  // namespace platform
