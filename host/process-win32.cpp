// The process's start on Windows: the arguments come from the wide command
// line in UTF-8, and a name's wildcards are expanded here, as the console
// does not expand them.
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <algorithm>
#include <ctime>

#include "host/host-win32.h"
#include "host/process.h"

namespace platform {
namespace {

bool HasWildcard(const std::string& name) {
  const size_t last = name.find_last_of("\\/:");
  return name.find_first_of("*?", last == std::string::npos ? 0 : last + 1) != std::string::npos;
}

// The names that match the pattern in its last component, each with the
// directory part as typed, in byte order; none when nothing matches.
std::vector<std::string> Matches(const std::string& pattern) {
  const size_t last = pattern.find_last_of("\\/:");
  const std::string directory = last == std::string::npos ? "" : pattern.substr(0, last + 1);
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(HostPath(pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = Narrow(found.cFileName);
    if (name != "." && name != "..") names.push_back(directory + name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<std::string> CommandArguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  bool options = true;
  for (int index = 1; index < count; ++index) {
    const std::string argument = Narrow(wide[index]);
    if (argument == "--") options = false;
    // Options are never expanded, nor an argument in the form of a Windows
    // option ("/?" is the help, not every one-letter name in the root).
    const bool option =
        options && ((argument.size() > 1 && argument[0] == '-') || IsSlashOption(argument));
    const std::vector<std::string> names =
        option || !HasWildcard(argument) ? std::vector<std::string>() : Matches(argument);
    if (names.empty())
      arguments.push_back(argument);
    else
      arguments.insert(arguments.end(), names.begin(), names.end());
  }
  LocalFree(wide);
  return arguments;
}

void PrepareProcess() {
  // A closed standard output is a failed write on Windows already; the
  // system's own error boxes never wait for a person.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

bool StandardInputIsTerminal() {
  return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_CHAR;
}

std::tm LocalTime(time_t when) {
  std::tm local{};
  localtime_s(&local, &when);
  return local;
}

}  // namespace platform
