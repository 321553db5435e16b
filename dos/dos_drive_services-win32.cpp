// Drives and directories on Windows: the drives are the host's own, each
// with its own current directory, free space and readiness.
#include <string>

#include "dos/dos_services.h"
#include "dos/drive_host.h"
#include "host/failure.h"
#include "host/host-win32.h"
#include "host/host_error.h"
#include "names/current_directory.h"
#include "names/dos_name.h"
#include "names/drive_letter.h"

namespace platform {
namespace {

constexpr uint8_t kDefaultDrive = 0;  // dl 0 in the drive requests

std::wstring CurrentDirectoryW() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
    if (size == 0) return L"";
    if (size < path.size()) {
      path.resize(size);
      return path;
    }
    path.resize(size);
  }
}

// The letter of the current drive.
char CurrentLetter() {
  const std::wstring path = CurrentDirectoryW();
  if (path.size() >= 2 && path[1] == L':') {
    const wchar_t c = path[0];
    return static_cast<char>(c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c);
  }
  return 'C';
}

// The letter of a drive number (0: the current drive, 1: A).
char LetterOf(uint8_t drive) {
  return drive == kDefaultDrive ? CurrentLetter() : DriveLetter(drive);
}

bool DriveExists(char letter) {
  return IsDriveLetter(letter) && (GetLogicalDrives() >> (letter - 'A') & 1) != 0;
}

// The current directory of a drive, whole ("C:\WORK").
std::wstring DriveDirectory(char letter) {
  const wchar_t relative[] = {static_cast<wchar_t>(letter), L':', L'\0'};
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size =
        GetFullPathNameW(relative, static_cast<DWORD>(path.size()), path.data(), nullptr);
    if (size == 0) return L"";
    if (size < path.size()) {
      path.resize(size);
      return path;
    }
    path.resize(size);
  }
}

// The directory of a host path that names a file, with its final
// backslash; a directory stays as it is.
std::string DirectoryOf(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(HostPath(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return path;
  const size_t last = path.find_last_of("\\:");
  return last == std::string::npos ? std::string(".\\") : path.substr(0, last + 1);
}

}  // namespace

uint8_t CurrentDriveIndex() {
  return static_cast<uint8_t>(DriveNumber(CurrentLetter()) - 1);
}

// The free space of the drive; a named place picks the place on it whose
// room is counted, as a drive may hold mounted volumes. A device that fails
// on the way is DOS's critical error.
bool FindDriveRoom(DosNames& names, uint8_t drive, const std::string& place, DriveRoom& room) {
  const char letter = LetterOf(drive);
  if (!DriveExists(letter)) return false;
  std::wstring path = {static_cast<wchar_t>(letter), L':', L'\\'};
  if (!place.empty()) {
    const HostName host = names.Resolve(place);
    if (host.error == 0 && host.exists) path = HostPath(DirectoryOf(host.path));
  }
  ULARGE_INTEGER free_bytes, total_bytes;
  if (!GetDiskFreeSpaceExW(path.c_str(), &free_bytes, &total_bytes, nullptr)) {
    const DWORD error = GetLastError();
    if (IsDeviceFailure(static_cast<int>(error)))
      FailHost(static_cast<int>(error), HostStep::kOther);
    return false;
  }
  room = {free_bytes.QuadPart, total_bytes.QuadPart};
  return true;
}

int ChangeHostDirectory(const std::string& path) {
  return SetCurrentDirectoryW(HostPath(path).c_str()) ? 0 : static_cast<int>(GetLastError());
}

uint16_t ChangeDirectoryError(int host_error) {
  return static_cast<DWORD>(host_error) == ERROR_ACCESS_DENIED ? kDosAccessDenied
                                                               : kDosPathNotFound;
}

// The DOS text of a drive's current directory, without the drive and its
// backslash; false, with the DOS error that answers instead, where the
// drive does not exist or the host does not say it.
bool CurrentDirectoryText(uint8_t drive, std::string& text, uint16_t& error) {
  const char letter = LetterOf(drive);
  error = kDosInvalidDrive;
  if (!DriveExists(letter)) return false;
  error = kDosPathNotFound;
  const std::string whole = Narrow(DriveDirectory(letter));
  if (whole.size() < 3 || whole[1] != ':' || whole[2] != '\\') return false;
  text = whole.substr(3);
  if (!text.empty() && text.back() == '\\') text.pop_back();
  return true;
}

// A floppy unit is ready when its drive holds a medium the host can read.
bool FloppyReady(uint8_t unit) {
  const char letter = static_cast<char>('A' + unit);
  const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
  DWORD sectors, bytes, free_clusters, clusters;
  return DriveExists(letter) &&
         GetDiskFreeSpaceW(root, &sectors, &bytes, &free_clusters, &clusters);
}

}  // namespace platform
