// The swap on Windows: ReplaceFileW puts the work file under the input's
// name and the input under its backup name in one call, and gives the result
// the input's attributes, ACL, alternate streams and creation time. The
// backup name is first made as an empty file of this run's own, so that
// the call never replaces anyone else's file. Without a backup the name is
// a private one beside the input, and the input is removed from it after.
#include "files/swap.h"

#include <windows.h>

#include <string>

#include "host/failure.h"
#include "host/host-win32.h"
#include "host/host_error.h"

namespace platform {
namespace {

using enum FailureNumber;

// Private names beside the input are tried this many times.
constexpr int kPrivateAttempts = 16;

// Whether the open handle is the file status describes, unchanged in size
// and time.
bool IsUnchanged(HANDLE handle, const FileStatus& status) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!Describe(handle, info)) return false;
  const FileIdentity identity = IdentityOf(info);
  const int64_t size =
      static_cast<int64_t>((uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
  const FILETIME expected = FileTimeOf(status.modified);
  return identity.volume == status.device && identity.index == status.inode &&
         size == status.size && info.ftLastWriteTime.dwLowDateTime == expected.dwLowDateTime &&
         info.ftLastWriteTime.dwHighDateTime == expected.dwHighDateTime;
}

// Whether path names the file status describes, unchanged in size and time.
bool StillNames(const std::wstring& path, const FileStatus& status) {
  const HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool unchanged = IsUnchanged(handle, status);
  CloseHandle(handle);
  return unchanged;
}

bool Moves(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(from.c_str(), to.c_str(), 0) != 0;
}

// Makes path as a new empty file of this run's own, with attributes: false
// when the name exists; other refusals throw the host's failure.
bool MadeNew(const std::wstring& path, DWORD attributes) {
  const HANDLE made =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
  if (made == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return false;
    FailHost(static_cast<int>(error), HostStep::kRename);
  }
  CloseHandle(made);
  return true;
}

// Makes a hidden empty file of a name of this run's own in directory and
// returns its path: where ReplaceFileW moves an input that keeps no backup.
std::string MakePrivateName(const Directory& directory) {
  const std::string stem = "~klovet-" + std::to_string(GetCurrentProcessId()) + "-";
  for (int attempt = 0; attempt < kPrivateAttempts; ++attempt) {
    const std::string path = JoinPath(directory.path(), stem + std::to_string(attempt) + ".old");
    if (MadeNew(HostPath(path), FILE_ATTRIBUTE_HIDDEN)) return path;
  }
  Fail(kFileAlreadyExists);
}

// Puts the work file under the input's name with ReplaceFileW, the input
// going to the backup name, which holds this run's empty file; the result
// gets the input's read-only attribute back, and so does the backup when
// it is kept. On a refusal, or another file under the input's name after
// the call, each name gets back what it held and the failure is thrown.
// Returns whether the input was read-only.
bool Replace(const Directory& directory, WorkFile& work, const Backup& backup, bool kept) {
  const std::wstring input = HostPath(backup.input_name);
  const std::wstring saved = HostPath(backup.backup_name);
  const std::wstring work_path = HostPath(JoinPath(directory.path(), work.name()));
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
    if (kept) SetFileAttributesW(saved.c_str(), attributes);
    SetFileAttributesW(input.c_str(), GetFileAttributesW(input.c_str()) | FILE_ATTRIBUTE_READONLY);
  }
  // The input's name must now hold this run's file; when another file was
  // put in its place meanwhile, both names get back what they held.
  FileIdentity placed;
  if (IdentityOfPath(input, placed) && !work.IsFile(placed.volume, placed.index)) {
    if (read_only && !kept) SetFileAttributesW(saved.c_str(), attributes);
    if (Moves(input, work_path)) Moves(saved, input);
    Fail(kPathFileAccessError);
  }
  return read_only;
}

// Marks the open file handle for deletion: it goes when the last handle is
// closed. Returns false when the system refuses.
bool MarkForDeletion(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                    sizeof disposition) != 0;
}

}  // namespace

void RefuseExistingBackup(const Directory& directory, const std::string& backup_dos) {
  const HostName backup = directory.Find(backup_dos, HostStep::kRename);
  if (backup.exists) FailBecause(kFileAlreadyExists, backup.path + " exists");
}

Backup MakeBackup(const Directory& directory, const std::string& input_dos, const FileStatus& input,
                  const std::string& backup_spelling, WorkFile& work) {
  const HostName input_name = directory.Find(input_dos, HostStep::kRename);
  if (!work.Named()) Fail(kPathFileAccessError);
  const std::string from = JoinPath(directory.path(), input_name.path);
  if (!StillNames(HostPath(from), input)) Fail(kPathFileAccessError);
  if (directory.Find(backup_spelling, HostStep::kRename).exists) Fail(kFileAlreadyExists);
  const std::string to = JoinPath(directory.path(), backup_spelling);
  if (!MadeNew(HostPath(to), FILE_ATTRIBUTE_NORMAL))
    FailHost(static_cast<int>(ERROR_FILE_EXISTS), HostStep::kRename);
  // The input is named directly here: its entry is the file itself.
  return {from, to, input, 0, 0};
}

void PutInPlace(const Directory& directory, WorkFile& work, const Backup& backup) {
  Replace(directory, work, backup, true);
  work.Keep();
}

// The input is held open for deletion from the start, sharing everything,
// so that no one can open it later in a way that keeps it from going; it is
// removed only once the result is under its name.
void PutInPlaceWithoutBackup(const Directory& directory, const std::string& input_dos,
                             const FileStatus& input, WorkFile& work) {
  const HostName input_name = directory.Find(input_dos, HostStep::kRename);
  if (!work.Named()) Fail(kPathFileAccessError);
  const std::string from = JoinPath(directory.path(), input_name.path);
  const HANDLE old_file = CreateFileW(HostPath(from).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
  if (old_file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) Fail(kPathFileAccessError);
    FailHost(static_cast<int>(error), HostStep::kRename);
  }
  Backup backup;
  bool read_only = false;
  try {
    if (!IsUnchanged(old_file, input)) Fail(kPathFileAccessError);
    backup = {from, MakePrivateName(directory), input, 0, 0};
    read_only = Replace(directory, work, backup, false);
  } catch (...) {
    CloseHandle(old_file);
    throw;
  }
  DWORD error = MarkForDeletion(old_file) ? ERROR_SUCCESS : GetLastError();
  CloseHandle(old_file);
  // A host that removes a file only under the name it was opened by leaves
  // it under the private name: it goes by that name then.
  const std::wstring private_path = HostPath(backup.backup_name);
  FileIdentity left;
  if (IdentityOfPath(private_path, left) && left.volume == input.device &&
      left.index == input.inode)
    error = DeleteFileW(private_path.c_str()) ? ERROR_SUCCESS : GetLastError();
  if (error != ERROR_SUCCESS) {
    // The input comes back under its name as it was, and the work file goes.
    const std::wstring input_path = HostPath(from);
    if (read_only)
      SetFileAttributesW(private_path.c_str(),
                         GetFileAttributesW(private_path.c_str()) | FILE_ATTRIBUTE_READONLY);
    if (Moves(input_path, HostPath(JoinPath(directory.path(), work.name()))))
      Moves(private_path, input_path);
    FailHost(static_cast<int>(error), HostStep::kRename);
  }
  work.Keep();
}

}  // namespace platform
