// The swap on Windows: ReplaceFileW puts the work file under the input's
// name and the input under its backup name in one call, and gives the result
// the input's attributes, ACL, alternate streams and creation time. The
// backup name is first made as an empty file of this run's own, so that
// the call never replaces anyone else's file.
#include "platform/swap.h"

#include <windows.h>

#include "platform/failure.h"
#include "platform/host-win32.h"
#include "platform/host_error.h"

namespace platform {
namespace {

using enum FailureNumber;

// Whether path names the file status describes, unchanged in size and time.
bool StillNames(const std::wstring& path, const FileStatus& status) {
  const HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = Describe(handle, info);
  CloseHandle(handle);
  if (!known) return false;
  const FileIdentity identity = IdentityOf(info);
  const int64_t size =
      static_cast<int64_t>((uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
  const uint64_t ticks =
      (uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
  const uint64_t status_ticks =
      static_cast<uint64_t>(int64_t{status.modified.tv_sec} * 10000000 +
                            status.modified.tv_nsec / 100 + 116444736000000000LL);
  return identity.volume == status.device && identity.index == status.inode &&
         size == status.size && ticks == status_ticks;
}

bool Moves(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(from.c_str(), to.c_str(), 0) != 0;
}

}  // namespace

void RefuseExistingBackup(const Directory& directory, const std::string& backup_dos) {
  if (directory.Find(backup_dos, HostStep::kRename).exists) Fail(kFileAlreadyExists);
}

Backup MakeBackup(const Directory& directory, const std::string& input_dos, const FileStatus& input,
                  const std::string& backup_spelling, const WorkFile& work) {
  const HostName input_name = directory.Find(input_dos, HostStep::kRename);
  if (!work.Named()) Fail(kPathFileAccessError);
  const std::string from = JoinPath(directory.path(), input_name.path);
  if (!StillNames(Wide(from), input)) Fail(kPathFileAccessError);
  if (directory.Find(backup_spelling, HostStep::kRename).exists) Fail(kFileAlreadyExists);
  const std::string to = JoinPath(directory.path(), backup_spelling);
  const HANDLE placeholder = CreateFileW(Wide(to).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (placeholder == INVALID_HANDLE_VALUE)
    FailHost(static_cast<int>(GetLastError()), HostStep::kRename);
  CloseHandle(placeholder);
  // The input is named directly here: its entry is the file itself.
  return {from, to, false, input, 0, 0};
}

void PutInPlace(const Directory& directory, WorkFile& work, const Backup& backup) {
  const std::wstring input = Wide(backup.input_name);
  const std::wstring saved = Wide(backup.backup_name);
  const std::wstring work_path = Wide(JoinPath(directory.path(), work.name()));
  work.Release();
  // ReplaceFileW refuses a read-only input, which DOS renames all the same:
  // the attribute is off for the call, and both the backup and the result
  // have it after.
  const DWORD attributes = GetFileAttributesW(input.c_str());
  const bool read_only =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (read_only) SetFileAttributesW(input.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (!ReplaceFileW(input.c_str(), work_path.c_str(), saved.c_str(), 0, nullptr, nullptr)) {
    const DWORD error = GetLastError();
    // The input may be left under its backup name alone: it takes its own back.
    FileIdentity held;
    if (IdentityOfPath(saved, held) && held.volume == backup.input.device &&
        held.index == backup.input.inode) {
      Moves(saved, input);
    } else {
      DeleteFileW(saved.c_str());
    }
    if (read_only) SetFileAttributesW(input.c_str(), attributes);
    FailHost(static_cast<int>(error), HostStep::kRename);
  }
  if (read_only) {
    SetFileAttributesW(saved.c_str(), attributes);
    SetFileAttributesW(input.c_str(), GetFileAttributesW(input.c_str()) | FILE_ATTRIBUTE_READONLY);
  }
  // The input's name must now hold this run's file; when another file was
  // put in its place meanwhile, both names get back what they held.
  FileIdentity placed;
  if (IdentityOfPath(input, placed) && !work.IsFile(placed.volume, placed.index)) {
    if (Moves(input, work_path)) Moves(saved, input);
    Fail(kPathFileAccessError);
  }
  work.Keep();
}

// Windows cannot exchange two names: the input's name would be without
// either file for a moment, so the run refuses before the swap.
void PutInPlaceWithoutBackup(const Directory&, const std::string&, const FileStatus&, WorkFile&) {
  Fail(FailureNumber::kPathFileAccessError);
}

}  // namespace platform
