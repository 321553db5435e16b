// Runs a program in a console of its own and writes what that console's
// screen then holds, for the Windows screen test: screen_dump OUT PROGRAM
// [ARGUMENT]... OUT gets the 25 rows of 80 cells as UTF-8 text, then the 25
// rows of their colour attributes as two hexadecimal digits a cell.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  // The console it was started in, else one of its own.
  AllocConsole();
  HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) console = GetStdHandle(STD_OUTPUT_HANDLE);
  SMALL_RECT window = {0, 0, 79, 24};
  SetConsoleScreenBufferSize(console, {80, 25});
  SetConsoleWindowInfo(console, TRUE, &window);
  std::wstring line;
  for (int index = 2; index < argc; ++index) {
    if (index > 2) line += L' ';
    line += L'"';
    line += argv[index];
    line += L'"';
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    fprintf(stderr, "screen_dump: cannot start (%lu)\n", GetLastError());
    return 4;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CHAR_INFO cells[25][80];
  SMALL_RECT region = {0, 0, 79, 24};
  if (!ReadConsoleOutputW(console, &cells[0][0], {80, 25}, {0, 0}, &region)) {
    fprintf(stderr, "screen_dump: the console cannot be read (%lu)\n", GetLastError());
    return 5;
  }
  FILE* out = _wfopen(argv[1], L"wb");
  if (out == nullptr) return 6;
  for (auto& row : cells) {
    std::wstring text;
    for (const CHAR_INFO& cell : row) text += cell.Char.UnicodeChar;
    char bytes[400];
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), 80, bytes, sizeof bytes, nullptr, nullptr);
    fwrite(bytes, 1, static_cast<size_t>(size), out);
    fputc('\n', out);
  }
  for (auto& row : cells) {
    for (const CHAR_INFO& cell : row) fprintf(out, "%02X", cell.Attributes & 0xFF);
    fputc('\n', out);
  }
  fclose(out);
  return static_cast<int>(status);
}
