// Drives and directories. Drive C is the host's whole tree; A and B exist but
// never hold a disk; no other drive exists.
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "dos/dos_services.h"
#include "dos/drive_host.h"
#include "host/failure.h"
#include "names/current_directory.h"
#include "names/dos_name.h"
#include "names/drive_letter.h"

namespace platform {
namespace {

constexpr uint8_t kDefaultDrive = 0;  // dl 0 in the drive requests
constexpr uint8_t kDriveC = 3;
constexpr uint8_t kCurrentDriveNumber = 2;  // 19h counts from 0 for A

bool IsHostDrive(uint8_t drive) {
  return drive == kDefaultDrive || drive == kDriveC;
}

// Drive numbers count from 1 for A here.
bool IsFloppyNumber(uint8_t drive) {
  return drive != kDefaultDrive && IsFloppy(DriveLetter(drive));
}

// The host's current directory, however long.
bool HostCurrentDirectory(std::string& path) {
  path.assign(256, '\0');
  while (getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return false;
    path.assign(path.size() * 2, '\0');
  }
  path.resize(path.find('\0'));
  return true;
}

// "/home/user" becomes "home\user"; the root becomes the empty path. False
// for a path that DOS cannot name: a host name with a backslash in it would
// read as two names.
bool DosDirectoryText(const std::string& host_path, std::string& text) {
  if (host_path.find('\\') != std::string::npos) return false;
  const size_t start = host_path.find_first_not_of('/');
  text = start == std::string::npos ? std::string() : host_path.substr(start);
  for (char& c : text)
    if (c == '/') c = '\\';
  return true;
}

// The host directory whose file system holds the place DOS name names, or
// "." (the current directory) when no place is named or it cannot be found.
std::string FreeSpacePlace(DosNames& names, const std::string& name) {
  if (name.empty()) return ".";
  const HostName host = names.Resolve(name);
  if (host.error != 0) return ".";
  if (host.exists) return host.path;
  const size_t slash = host.path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host.path.substr(0, slash);
}

uint64_t Saturated(uint64_t a, uint64_t b) {
  uint64_t product;
  return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

}  // namespace

uint8_t CurrentDriveIndex() {
  return kCurrentDriveNumber;
}

// The free space of the file system that holds the current directory, the
// part of drive C that a relative name lands on. Drive C spans many file
// systems: a named place picks the one whose room is counted.
bool FindDriveRoom(DosNames& names, uint8_t drive, const std::string& place, DriveRoom& room) {
  if (IsFloppyNumber(drive)) Fail(FailureNumber::kDiskNotReady);
  struct statvfs info;
  if (!IsHostDrive(drive) || statvfs(FreeSpacePlace(names, place).c_str(), &info) != 0)
    return false;
  room = {Saturated(info.f_bavail, info.f_frsize), Saturated(info.f_blocks, info.f_frsize)};
  return true;
}

int ChangeHostDirectory(const std::string& path) {
  return chdir(path.c_str()) == 0 ? 0 : errno;
}

uint16_t ChangeDirectoryError(int host_error) {
  return host_error == EACCES || host_error == EPERM ? kDosAccessDenied : kDosPathNotFound;
}

// The DOS text of a drive's current directory; false, with the DOS error
// that answers instead, where the host does not say it or DOS cannot name it.
// Drives A and B answer their root from memory, without a disk.
bool CurrentDirectoryText(uint8_t drive, std::string& text, uint16_t& error) {
  error = kDosInvalidDrive;
  if (IsFloppyNumber(drive)) return true;
  if (!IsHostDrive(drive)) return false;
  std::string host_path;
  error = kDosPathNotFound;
  return HostCurrentDirectory(host_path) && DosDirectoryText(host_path, text);
}

// The floppy units never hold a disk.
bool FloppyReady(uint8_t) {
  return false;
}

}  // namespace platform
