#include "platform/swap.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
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

// Opens the input by its backup name and locks it, as a run holds its work
// file, for the moment the work file's name holds it: another run then finds
// that name locked. The descriptor, or -1 when it cannot be locked at once.
int LockInput(int directory_fd, const Backup& backup) {
  const int fd = openat(directory_fd, backup.backup_name.c_str(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &info) != 0 || !SameFile(backup.input, info)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Puts the work file in place by exchanging its name with the input's:
// should another file have taken the work file's name since it was looked
// at, a second exchange gives both names back what they held and nothing is
// lost (kPathFileAccessError). The work file's name, which then holds the
// input, is removed. False, with nothing done, where the file system cannot
// exchange names or the input cannot be locked.
bool ExchangeNames(int directory_fd, WorkFile& work, const Backup& backup) {
  const int lock = LockInput(directory_fd, backup);
  if (lock < 0) return false;
  const int at = directory_fd;
  const char* input = backup.input_name.c_str();
  const char* work_name = work.name().c_str();
  if (renameat2(at, work_name, at, input, RENAME_EXCHANGE) != 0) {
    const int error = errno;
    close(lock);
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) return false;
    unlinkat(at, backup.backup_name.c_str(), 0);
    FailHost(error, HostStep::kRename);
  }
  struct stat placed;
  if (fstatat(at, input, &placed, AT_SYMLINK_NOFOLLOW) == 0 && !work.Is(placed)) {
    if (renameat2(at, work_name, at, input, RENAME_EXCHANGE) == 0)
      unlinkat(at, backup.backup_name.c_str(), 0);
    else
      renameat(at, backup.backup_name.c_str(), at, input);
    close(lock);
    Fail(kPathFileAccessError);
  }
  work.Keep();
  // The work file's name holds the input now, which its backup name keeps;
  // it goes unless it is seen to hold another file.
  struct stat left;
  if (fstatat(at, work_name, &left, AT_SYMLINK_NOFOLLOW) != 0 || SameFile(backup.input, left))
    unlinkat(at, work_name, 0);
  close(lock);
  return true;
}

// A descriptor closed when it goes out of scope (-1: none).
struct HeldOpen {
  explicit HeldOpen(int descriptor) : fd(descriptor) {}
  ~HeldOpen() {
    if (fd >= 0) close(fd);
  }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  int fd;
};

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
  return {from, to, linked, input};
}

void PutInPlace(const Directory& directory, WorkFile& work, const Backup& backup) {
  const int at = directory.fd();
  const char* input = backup.input_name.c_str();
  const char* work_name = work.name().c_str();
  if (backup.linked && ExchangeNames(at, work, backup)) return;
  // Over the input's own name when it is still there, which the backup link keeps.
  const int error = backup.linked ? (renameat(at, work_name, at, input) == 0 ? 0 : errno)
                                  : RenameNoReplace(at, work.name(), backup.input_name);
  if (error == 0) {
    // The work file's name was looked at before: the input's name must now
    // hold this run's file. When another file was renamed in between, the
    // input takes its own name back from the backup and the run ends.
    struct stat placed;
    if (fstatat(at, input, &placed, AT_SYMLINK_NOFOLLOW) == 0 && !work.Is(placed)) {
      renameat(at, backup.backup_name.c_str(), at, input);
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

void PutInPlaceWithoutBackup(const Directory& directory, const std::string& input_dos,
                             const FileStatus& input, WorkFile& work) {
  const int at = directory.fd();
  const HostName input_name = directory.Find(input_dos, HostStep::kRename);
  const char* name = input_name.path.c_str();
  const char* work_name = work.name().c_str();
  if (!work.Named()) Fail(kPathFileAccessError);
  if (const int error = StillNames(at, input_name.path, input, true); error != 0) FailLook(error);
  // Held, when it can be, so that another run finds the work file's name
  // locked while it holds the input; a lock someone else holds is no reason
  // to stop.
  const HeldOpen lock(openat(at, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (lock.fd >= 0) flock(lock.fd, LOCK_EX | LOCK_NB);
  if (renameat2(at, work_name, at, name, RENAME_EXCHANGE) != 0) {
    const int error = errno;
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) Fail(kPathFileAccessError);
    FailHost(error, HostStep::kRename);
  }
  // Another file renamed to either name since the look: both names get back
  // what they held, and the run ends.
  struct stat placed;
  int error = fstatat(at, name, &placed, AT_SYMLINK_NOFOLLOW) != 0 ? errno
              : work.Is(placed)                                    ? 0
                                                                   : ESTALE;
  if (error == 0) error = StillNames(at, work.name(), input, true);
  if (error != 0) {
    renameat2(at, work_name, at, name, RENAME_EXCHANGE);
    FailLook(error);
  }
  // The old file's name goes last; should that be refused, the input takes
  // its name back.
  if (unlinkat(at, work_name, 0) != 0) {
    error = errno;
    renameat2(at, work_name, at, name, RENAME_EXCHANGE);
    FailHost(error, HostStep::kRename);
  }
  work.Keep();
}

}  // namespace platform
