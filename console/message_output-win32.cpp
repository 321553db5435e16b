// Messages on Windows: UTF-16 to a console, which shows every character
// whatever its code page; to a pipe or a file the console's output code page,
// as dir and the other console programs write, so that cmd reads the names
// back as they were (for /f). The C runtime's text mode makes the line ends
// CR LF.
#include "console/message_output.h"

#include <cstdio>
#include <string>

#include "host/host-win32.h"

namespace platform {
namespace {

// The text with CR LF line ends, as a console wants them.
std::wstring ConsoleLines(const std::string& text) {
  std::wstring lines;
  for (const wchar_t c : Wide(text)) {
    if (c == L'\n') lines += L'\r';
    lines += c;
  }
  return lines;
}

// The text in code page, each character it lacks as '?'.
std::string InCodePage(const std::string& text, UINT page) {
  const std::wstring wide = Wide(text);
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int bytes = WideCharToMultiByte(page, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return text;
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(page, 0, wide.data(), size, out.data(), bytes, nullptr, nullptr);
  return out;
}

}  // namespace

void WriteMessage(std::FILE* stream, const std::string& text) {
  std::fflush(stream);
  const HANDLE handle = HandleOf(_fileno(stream));
  DWORD mode;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring lines = ConsoleLines(text);
    DWORD put;
    WriteConsoleW(handle, lines.data(), static_cast<DWORD>(lines.size()), &put, nullptr);
    return;
  }
  // A process without a console has no output page: 0, the ANSI page, as
  // for cmd's own output then.
  const std::string bytes = InCodePage(text, GetConsoleOutputCP());
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::fflush(stream);
}

}  // namespace platform
