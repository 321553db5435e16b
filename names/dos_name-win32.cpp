// DOS names on Windows: the drive letters are the host's own, '/' is a
// second separator, and the host itself finds names without regard to case.
// A name that does not exist yet gets the host name met for it before, or
// its lower-case form, as on every host.
#include "names/dos_name.h"

#include <io.h>
#include <windows.h>

#include <string>
#include <string_view>

#include "dos/drive_host.h"
#include "host/failure.h"
#include "host/host-win32.h"
#include "names/dos_name_host.h"
#include "names/drive_letter.h"

namespace platform {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

constexpr std::string_view kLongPathPrefix = "\\\\?\\";

// The attributes of a path, or INVALID_FILE_ATTRIBUTES with the error.
DWORD AttributesOf(const std::string& path, DWORD& error) {
  const DWORD attributes = GetFileAttributesW(HostPath(path.empty() ? "." : path).c_str());
  error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
  return attributes;
}

bool Missing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The spelling the entry at path has on the disk, or the one given.
std::string SpellingOnDisk(const std::string& path, const std::string& spelling) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(HostPath(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return spelling;
  FindClose(search);
  const std::string name = Narrow(found.cFileName);
  return DosUpper(name) == DosUpper(spelling) ? name : spelling;
}

// A path looked at: whether it names an entry (by the spelling it has on
// the disk), and the error of a look that could not tell.
HostName Look(const std::string& path, const std::string& spelling) {
  DWORD error;
  const DWORD attributes = AttributesOf(path, error);
  if (attributes != INVALID_FILE_ATTRIBUTES) return {SpellingOnDisk(path, spelling), true, 0};
  if (Missing(error)) return {spelling, false, 0};
  // An entry that may not be looked at, or that a run holds, is there.
  if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) return {spelling, true, 0};
  return {"", false, static_cast<int>(error)};
}

// The whole path of host path, or "" when it cannot be told.
std::string WholePath(const std::string& path) {
  const std::wstring relative = Wide(path.empty() ? "." : path);
  wchar_t whole[32768];
  const DWORD size = GetFullPathNameW(relative.c_str(), 32768, whole, nullptr);
  if (size == 0 || size >= 32768) return "";
  return Narrow(whole);
}

}  // namespace

SavedCurrentDirectory::SavedCurrentDirectory() : fd_(-1) {
  const HANDLE handle = CreateFileW(L".", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle != INVALID_HANDLE_VALUE) fd_ = DescriptorOf(handle, 0);
}

SavedCurrentDirectory::~SavedCurrentDirectory() {
  if (fd_ < 0) return;
  wchar_t path[32768];
  const DWORD size = GetFinalPathNameByHandleW(HandleOf(fd_), path, 32768, FILE_NAME_NORMALIZED);
  // Nothing to go back to when the directory is gone.
  if (size > 0 && size < 32768) SetCurrentDirectoryW(path);
  _close(fd_);
}

// A drive letter stays in the path; a name without one starts in the
// current directory of the current drive. A floppy drive without a readable
// disk is not ready, as on every host.
NameStart StartOfName(const std::string& dos_name) {
  // A name in the long-path form keeps its volume's root as given.
  if (dos_name.starts_with(kLongPathPrefix)) {
    const DrivePart volume = SplitDrive(std::string_view(dos_name).substr(kLongPathPrefix.size()));
    if (IsDriveLetter(volume.letter) && !volume.rest.empty() && IsSeparator(volume.rest[0])) {
      const size_t root = kLongPathPrefix.size() + 3;
      return {dos_name.substr(0, root - 1) + '\\', dos_name.substr(root), 0};
    }
  }
  const DrivePart drive = SplitDrive(dos_name);
  const bool lettered = IsDriveLetter(drive.letter);
  if (lettered && IsFloppy(drive.letter) && !FloppyReady(static_cast<uint8_t>(drive.letter - 'A')))
    Fail(FailureNumber::kDiskNotReady);
  const std::string rest(lettered ? drive.rest : std::string_view(dos_name));
  std::string path = lettered ? std::string{drive.letter, ':'} : std::string();
  if (rest.empty()) return {"", "", ERROR_FILE_NOT_FOUND};
  if (IsSeparator(rest[0])) path += '\\';
  return {path, rest, 0};
}

std::string JoinHostPath(const std::string& dir, const std::string& name) {
  return JoinPath(dir, name);
}

bool IsHostDirectory(const std::string& path) {
  DWORD error;
  const DWORD attributes = AttributesOf(path, error);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A drive alone ("C:") is taken as its current directory.
int NotDirectoryError(const std::string& path) {
  if (path.back() == ':' || IsHostDirectory(path)) return 0;
  DWORD error;
  AttributesOf(path, error);
  if (error != 0 && !Missing(error)) return static_cast<int>(error);
  return ERROR_PATH_NOT_FOUND;
}

int MissingDirectoryError() {
  return ERROR_PATH_NOT_FOUND;
}

bool SameHostFile(const std::string& a, const std::string& b) {
  FileIdentity one, other;
  return IdentityOfPath(HostPath(a), one) && IdentityOfPath(HostPath(b), other) && one == other;
}

HostName DosNames::NameOnPath(const std::string& path, const std::string& component) {
  return NameIn(-1, path, MetDirectory(path), component);
}

HostName DosNames::ResolveIn(int, const std::string& dir_path, const std::string& component,
                             Spellings) {
  if (component.empty() || component == "." || component == "..")
    return {component.empty() ? "." : component, true, 0};
  return NameIn(-1, dir_path, MetDirectory(dir_path), component);
}

// The host finds the entry without regard to case, for every kind of look;
// the spelling given is handed to it.
HostName DosNames::FindEntry(int, const std::string& dir, const std::string& component, Spellings) {
  return Look(JoinPath(dir, component), component);
}

// The whole path, so that a name met in one current directory never spells
// a new name in another; unchanged when it cannot be told. The whole path
// of the current directory is noted once when it stays.
std::string DosNames::MetDirectory(const std::string& path) {
  if (!current_stays_ || (!path.empty() && path != ".")) {
    const std::string whole = WholePath(path);
    return whole.empty() ? path : whole;
  }
  if (current_.empty()) current_ = WholePath("");
  return current_.empty() ? path : current_;
}

void DosNames::CurrentDirectoryStays(bool stays) {
  current_stays_ = stays;
  current_.clear();
}

void DosNames::KeepListings(bool) {
  // The host answers a look for a missing name without a scan.
}

// The run's directory is held open for one file only, so that it can be
// renamed between files.
DosNames::~DosNames() = default;

void DosNames::TrustListingChecks(bool) {}

KeptDirectory DosNames::TakeDirectory(const std::string&) {
  return {};
}

void DosNames::KeepDirectory(const KeptDirectory&) {}

}  // namespace platform
