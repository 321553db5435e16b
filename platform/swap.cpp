#include "platform/swap.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/failure.h"
#include "platform/host_error.h"

namespace platform {
namespace {

using enum FailureNumber;

// Errors of link(2) that mean the file system has no links at all.
bool NoLinksHere(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == EMLINK;
}

// Whether name in directory_fd is the file status describes, unchanged: 0,
// else the errno of the look or ESTALE for another file or a changed one.
int StillNames(int directory_fd, const std::string& name, const FileStatus& status,
               bool unchanged) {
  struct stat now;
  if (fstatat(directory_fd, name.c_str(), &now, 0) != 0) return errno == ENOENT ? ESTALE : errno;
  return (unchanged ? Unchanged(status, now) : SameFile(status, now)) ? 0 : ESTALE;
}

// A name that no longer names what it named is kPathFileAccessError; other
// errors are the host's.
[[noreturn]] void FailLook(int error) {
  if (error == ESTALE) Fail(kPathFileAccessError);
  FailHost(error, HostStep::kRename);
}

// Renames from to to in directory_fd, never replacing a file: 0, or the
// errno (EEXIST for an existing target). Where the file system has no
// no-replace rename, a new link and the removal of the old one stand in.
int RenameNoReplace(int directory_fd, const std::string& from, const std::string& to) {
  if (renameat2(directory_fd, from.c_str(), directory_fd, to.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (linkat(directory_fd, from.c_str(), directory_fd, to.c_str(), 0) != 0) return errno;
  if (unlinkat(directory_fd, from.c_str(), 0) != 0) {
    const int error = errno;
    unlinkat(directory_fd, to.c_str(), 0);
    return error;
  }
  return 0;
}

}  // namespace

Backup MakeBackup(const Directory& directory, const std::string& input_dos, const FileStatus& input,
                  const std::string& backup_dos, const WorkFile& work) {
  const int at = directory.fd();
  const HostName input_name = directory.Find(input_dos, HostStep::kRename);
  if (!work.Named()) Fail(kPathFileAccessError);
  if (const int error = StillNames(at, input_name.path, input, true); error != 0) FailLook(error);
  const HostName backup_name = directory.Find(backup_dos, HostStep::kRename);
  if (backup_name.exists) Fail(kFileAlreadyExists);
  const std::string& from = input_name.path;
  const std::string& to = backup_name.path;
  bool linked = true;
  if (linkat(at, from.c_str(), at, to.c_str(), 0) != 0) {
    if (!NoLinksHere(errno)) FailHost(errno, HostStep::kRename);
    if (const int error = RenameNoReplace(at, from, to); error != 0)
      FailHost(error, HostStep::kRename);
    linked = false;
  }
  // The input's name was looked at before the link: the backup must be of
  // the same file, or the backup is undone.
  if (const int error = StillNames(at, to, input, false); error != 0) {
    if (linked)
      unlinkat(at, to.c_str(), 0);
    else
      RenameNoReplace(at, to, from);
    FailLook(error);
  }
  return {from, to, linked};
}

void PutInPlace(const Directory& directory, WorkFile& work, const Backup& backup) {
  const int at = directory.fd();
  // Over the input's own name when it is still there, which the backup link keeps.
  const int error =
      backup.linked
          ? (renameat(at, work.name().c_str(), at, backup.input_name.c_str()) == 0 ? 0 : errno)
          : RenameNoReplace(at, work.name(), backup.input_name);
  if (error == 0) {
    // The work file's name was looked at before: the input's name must now
    // hold this run's file. When another file was renamed in between, the
    // input takes its own name back from the backup and the run ends.
    struct stat placed;
    if (fstatat(at, backup.input_name.c_str(), &placed, AT_SYMLINK_NOFOLLOW) == 0 &&
        !work.Is(placed)) {
      renameat(at, backup.backup_name.c_str(), at, backup.input_name.c_str());
      Fail(kPathFileAccessError);
    }
    work.Keep();
    return;
  }
  if (backup.linked)
    unlinkat(at, backup.backup_name.c_str(), 0);
  else
    RenameNoReplace(at, backup.backup_name, backup.input_name);
  FailHost(error, HostStep::kRename);
}

}  // namespace platform
