// A tone on Windows: Beep on a thread of its own, which the run never waits for.
#include "console/tone.h"

#include <windows.h>

namespace platform {
namespace {

DWORD WINAPI Sound(void* parameter) {
  const uintptr_t packed = reinterpret_cast<uintptr_t>(parameter);
  Beep(static_cast<DWORD>(packed >> 16), static_cast<DWORD>(packed & 0xFFFF));
  return 0;
}

}  // namespace

void StartTone(int terminal_fd, int hertz, int milliseconds) {
  if (terminal_fd < 0 || hertz < 37 || hertz > 32767) return;
  const uintptr_t packed = uintptr_t(hertz) << 16 | uintptr_t(milliseconds & 0xFFFF);
  const HANDLE thread =
      CreateThread(nullptr, 0, Sound, reinterpret_cast<void*>(packed), 0, nullptr);
  if (thread != nullptr) CloseHandle(thread);
}

}  // namespace platform
