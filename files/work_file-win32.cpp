// The work file on Windows: created new beside the input, shared with no one
// and marked for deletion while the run writes it, so that the system
// removes it on every ending that does not put it in place, the end of the
// process and the console's closing included.
#include "files/work_file.h"

#include <io.h>
#include <windows.h>

#include "files/work_file_host.h"
#include "host/break_keys.h"
#include "host/failure.h"
#include "host/host-win32.h"
#include "host/host_error.h"

namespace platform {
namespace {

using enum FailureNumber;

// The work file of the run in progress, for the console's ending events.
struct CleanupRecord {
  bool armed = false;
  std::wstring path;
  FileIdentity identity;
};
CleanupRecord cleanup_record;

void RemoveIfNamed(const std::wstring& path, const FileIdentity& identity) noexcept {
  FileIdentity now;
  if (IdentityOfPath(path, now) && now == identity) DeleteFileW(path.c_str());
}

bool MarkForDeletion(HANDLE handle, bool deleted) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = deleted ? TRUE : FALSE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                    sizeof disposition) != 0;
}

}  // namespace

// A live run's file is shared with no one and marked for deletion, so a
// probe to read it is refused.
FailureNumber WorkFileRefusal(const ChannelTable& channels, const Directory& directory,
                              const std::string& name) {
  const std::wstring path = HostPath(JoinPath(directory.path(), name));
  FileIdentity identity;
  const bool known = IdentityOfPath(path, identity);
  if (known && channels.HasOpen(identity.volume, identity.index)) return kFileAlreadyOpen;
  const HANDLE probe = CreateFileW(path.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    return kFileAlreadyExists;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND) return kNone;
  if (error == ERROR_SHARING_VIOLATION || (error == ERROR_ACCESS_DENIED && !known))
    return kPermissionDenied;
  return kFileAlreadyExists;
}

bool IsNameTaken(int host_error) {
  return host_error == ERROR_FILE_EXISTS || host_error == ERROR_ALREADY_EXISTS;
}

void RemoveWorkFileOnSignal() noexcept {
  if (cleanup_record.armed) RemoveIfNamed(cleanup_record.path, cleanup_record.identity);
}

WorkFile::~WorkFile() {
  if (!kept_) cleanup_record.armed = false;
  if (fd_ >= 0) {
    // Marked for deletion: closing the last handle removes it.
    _close(fd_);
    fd_ = -1;
  }
  if (!kept_) RemoveIfNamed(HostPath(path_), {device_, inode_});
}

// No one can rename or remove the file while the run holds it unshared.
bool WorkFile::Named() const {
  if (fd_ >= 0) return true;
  FileIdentity now;
  return IdentityOfPath(HostPath(path_), now) && IsFile(now.volume, now.index);
}

// A file kept while the run still holds it is no longer marked for deletion.
void WorkFile::Keep() noexcept {
  cleanup_record.armed = false;
  if (fd_ >= 0) MarkForDeletion(HandleOf(fd_), false);
  kept_ = true;
}

void WorkFile::Release() noexcept {
  if (fd_ < 0) return;
  MarkForDeletion(HandleOf(fd_), false);
  _close(fd_);
  fd_ = -1;
}

int WorkFile::Create(const Directory& directory, const std::string& name) {
  name_ = name;
  path_ = JoinPath(directory.path(), name_);
  return CreateNamed();
}

// Exclusive: an existing entry of the name is never opened. Shared with no
// one, so no other process can read, change, rename or remove it.
int WorkFile::CreateNamed() {
  const HANDLE handle = CreateFileW(HostPath(path_).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                    0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  const int fd = DescriptorOf(handle, 0);
  if (fd < 0) {
    DeleteFileW(HostPath(path_).c_str());
    return ERROR_TOO_MANY_OPEN_FILES;
  }
  return Adopt(fd);
}

int WorkFile::Adopt(int fd) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!Describe(HandleOf(fd), info)) {
    const int error = static_cast<int>(GetLastError());
    _close(fd);
    DeleteFileW(HostPath(path_).c_str());
    return error;
  }
  fd_ = fd;
  const FileIdentity identity = IdentityOf(info);
  device_ = identity.volume;
  inode_ = identity.index;
  // Where the file system cannot mark it, the object's end and the ending
  // events remove it by name.
  MarkForDeletion(HandleOf(fd), true);
  cleanup_record.armed = false;
  cleanup_record.path = HostPath(path_);
  cleanup_record.identity = identity;
  cleanup_record.armed = true;
  return 0;
}

}  // namespace platform
