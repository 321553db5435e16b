// Drives and directories on Windows: the drives are the host's own, each
// with its own current directory, free space and readiness.
#include <string>

#include "platform/current_directory.h"
#include "platform/dos_name.h"
#include "platform/dos_services.h"
#include "platform/drive_letter.h"
#include "platform/failure.h"
#include "platform/free_counts.h"
#include "platform/host-win32.h"
#include "platform/host_error.h"

namespace platform {
namespace {

constexpr uint8_t kDefaultDrive = 0;  // dl 0 in the drive requests
constexpr uint8_t kFirstHardDisk = 0x80;
constexpr uint8_t kBiosBadCommand = 0x01;
constexpr uint8_t kBiosNotReady = 0x80;
constexpr uint16_t kInvalidDriveAnswer = 0xFFFF;  // 36h: ax for no such drive
constexpr uint64_t kMaxCount = 0xFFFF;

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
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return path;
  const size_t last = path.find_last_of("\\:");
  return last == std::string::npos ? std::string(".\\") : path.substr(0, last + 1);
}

uint16_t ChangeDirectoryError(DWORD error) {
  return error == ERROR_ACCESS_DENIED ? kDosAccessDenied : kDosPathNotFound;
}

}  // namespace

void GetCurrentDrive(DosMachine&, Registers& r) {
  r.ax = static_cast<uint16_t>((r.ax & 0xFF00) |
                               static_cast<uint8_t>(DriveNumber(CurrentLetter()) - 1));
}

// The free space of the drive; a name in ds:si (ds 0: none) picks the
// place on it whose room is counted, as a drive may hold mounted volumes.
void GetFreeSpace(DosMachine& machine, Registers& r) {
  const char letter = LetterOf(LowByte(r.dx));
  if (!DriveExists(letter)) {
    r.ax = kInvalidDriveAnswer;
    return;
  }
  std::wstring place = {static_cast<wchar_t>(letter), L':', L'\\'};
  std::string name;
  if (r.ds != 0 && machine.ReadAsciiz(r.ds, r.si, name) && !name.empty()) {
    const HostName host = machine.names().Resolve(name);
    if (host.error == 0 && host.exists) place = Wide(DirectoryOf(host.path));
  }
  ULARGE_INTEGER free_bytes, total_bytes;
  if (!GetDiskFreeSpaceExW(place.c_str(), &free_bytes, &total_bytes, nullptr)) {
    const DWORD error = GetLastError();
    if (IsDeviceFailure(static_cast<int>(error)))
      FailHost(static_cast<int>(error), HostStep::kOther);
    r.ax = kInvalidDriveAnswer;
    return;
  }
  const FreeCounts counts = FillFreeCounts(free_bytes.QuadPart);
  const uint64_t cluster = counts.bytes_per_sector * counts.sectors_per_cluster;
  const uint64_t total = total_bytes.QuadPart / cluster;
  r.ax = static_cast<uint16_t>(counts.sectors_per_cluster);
  r.bx = static_cast<uint16_t>(counts.clusters);
  r.cx = static_cast<uint16_t>(counts.bytes_per_sector);
  r.dx = static_cast<uint16_t>(total > kMaxCount ? kMaxCount : total);
}

void ChangeDirectory(DosMachine& machine, Registers& r) {
  std::string name;
  if (!machine.ReadAsciiz(r.ds, r.dx, name)) return SetError(r, kDosInvalidAddress);
  const HostName host = machine.names().Resolve(name);
  if (host.error != 0) return SetError(r, ChangeDirectoryError(static_cast<DWORD>(host.error)));
  if (!host.exists) return SetError(r, kDosPathNotFound);
  if (!SetCurrentDirectoryW(Wide(host.path).c_str()))
    return SetError(r, ChangeDirectoryError(GetLastError()));
  ClearCarry(r);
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

// al sectors on unit dl: a floppy unit answers when its drive holds a
// medium the host can read; the first hard disk always does.
void VerifySectors(DosMachine&, Registers& r) {
  const uint8_t unit = LowByte(r.dx);
  bool ready = unit == kFirstHardDisk;
  if (unit <= 1) {
    const char letter = static_cast<char>('A' + unit);
    const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
    DWORD sectors, bytes, free_clusters, clusters;
    ready =
        DriveExists(letter) && GetDiskFreeSpaceW(root, &sectors, &bytes, &free_clusters, &clusters);
  }
  if (ready) {
    r.ax = LowByte(r.ax);
    return ClearCarry(r);
  }
  r.flags |= kCarryFlag;
  r.ax = static_cast<uint16_t>((unit <= 1 ? kBiosNotReady : kBiosBadCommand) << 8);
}

}  // namespace platform
