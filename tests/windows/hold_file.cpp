// Holds a file open the way another program would, for the Windows
// end-to-end table: hold_file FILE MODE READY, with MODE "write" (open for
// writing, shared for reading and writing), "read" (open for reading, shared
// for reading and writing, as a viewer holds it) or "alone" (created new,
// shared with no one, as a live run holds its work file). Writes READY once the
// file is held, then holds it until standard input ends.
#include <windows.h>

#include <cstdio>
#include <cstring>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  const bool alone = wcscmp(argv[2], L"alone") == 0;
  const DWORD access = wcscmp(argv[2], L"read") == 0 ? GENERIC_READ : GENERIC_WRITE;
  const HANDLE held = alone
                          ? CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr)
                          : CreateFileW(argv[1], access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 1;
  const HANDLE ready = CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(ready);
  char byte;
  DWORD got;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) && got > 0) {
  }
  CloseHandle(held);
  if (alone) DeleteFileW(argv[1]);
  return 0;
}
