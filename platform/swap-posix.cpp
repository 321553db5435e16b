#include "platform/swap.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/failure.h"
#include "platform/host_error.h"
#include "platform/name_removal.h"

namespace platform {
namespace {

using enum FailureNumber;

// Errors of link(2) that mean the file system has no links at all (or none
// that this process may make).
bool NoLinksHere(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == EMLINK;
}

// Errors of renameat2(2) that mean the file system lacks the kind of rename.
bool RenameUnsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Renames from to to in directory_fd only where to does not exist: 0, or
// the errno (EEXIST for an existing target).
int RenameNoReplace(int directory_fd, const std::string& from, const std::string& to) {
  return renameat2(directory_fd, from.c_str(), directory_fd, to.c_str(), RENAME_NOREPLACE) == 0
             ? 0
             : errno;
}

// Exchanges the two names in directory_fd: 0, or the errno.
int Exchange(int directory_fd, const std::string& a, const std::string& b) {
  return renameat2(directory_fd, a.c_str(), directory_fd, b.c_str(), RENAME_EXCHANGE) == 0 ? 0
                                                                                           : errno;
}

// Whether name in directory_fd, followed through a link, is the file status
// describes (unchanged in size and time when asked): 0, else the errno of
// the look or ESTALE for another file or a changed one.
int StillNames(int directory_fd, const std::string& name, const FileStatus& status,
               bool unchanged) {
  struct stat now;
  if (fstatat(directory_fd, name.c_str(), &now, 0) != 0) return errno == ENOENT ? ESTALE : errno;
  return (unchanged ? Unchanged(status, now) : SameFile(status, now)) ? 0 : ESTALE;
}

// Whether name names the file (device, inode) as lstat sees it: 0, else
// the errno of the look or ESTALE for another file or none.
int LookAt(int directory_fd, const std::string& name, dev_t device, ino_t inode) {
  struct stat now;
  if (fstatat(directory_fd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? ESTALE : errno;
  return now.st_dev == device && now.st_ino == inode ? 0 : ESTALE;
}

// Whether name names the input's entry itself, and through it the file the
// run read, unchanged: 0, else as LookAt.
int LookForInput(int directory_fd, const std::string& name, const Backup& backup) {
  if (const int error = LookAt(directory_fd, name, backup.entry_device, backup.entry_inode);
      error != 0)
    return error;
  return StillNames(directory_fd, name, backup.input, true);
}

int LookForWork(int directory_fd, const std::string& name, const WorkFile& work) {
  return LookAt(directory_fd, name, work.device(), work.inode());
}

// The first of two looks that did not find what it looked for; a failed
// look wins over another file, which is what it then is said to be.
int Worse(int first, int second) {
  if (first != 0 && first != ESTALE) return first;
  if (second != 0 && second != ESTALE) return second;
  return first != 0 ? first : second;
}

// A name that no longer names what it named is kPathFileAccessError; other
// errors are the host's.
[[noreturn]] void FailLook(int error) {
  if (error == ESTALE) Fail(kPathFileAccessError);
  FailHost(error, HostStep::kRename);
}

// Removes the backup name while it names the input (a second link, or the
// input moved there).
int RemoveBackup(int directory_fd, const Backup& backup) {
  return RemoveIfNames(directory_fd, backup.backup_name.c_str(), backup.entry_device,
                       backup.entry_inode);
}

// Gives the input its own name back from the backup, or removes the second link.
void UndoBackup(int directory_fd, const Backup& backup) {
  if (backup.linked)
    RemoveBackup(directory_fd, backup);
  else
    RenameNoReplace(directory_fd, backup.backup_name, backup.input_name);
}

// Moves the input to its backup name, replacing nothing, and checks that the
// move took the input: should a new file have taken the input's name since
// it was looked at, it gets its name back (kPathFileAccessError). Where the
// file system can only rename by replacing, nothing is done
// (kPathFileAccessError).
void MoveToBackup(int directory_fd, const Backup& backup) {
  const int error = RenameNoReplace(directory_fd, backup.input_name, backup.backup_name);
  if (error == EEXIST) Fail(kFileAlreadyExists);
  if (RenameUnsupported(error)) Fail(kPathFileAccessError);
  if (error != 0) FailHost(error, HostStep::kRename);
  if (const int look = LookForInput(directory_fd, backup.backup_name, backup); look != 0) {
    RenameNoReplace(directory_fd, backup.backup_name, backup.input_name);
    FailLook(look);
  }
}

// Renames the work file onto the input's name, which the input has left for
// its backup name, replacing nothing. A new save that took the input's name
// meanwhile stays there, and the input the run read goes with its backup
// name; another file that took the work file's name gets it back, and the
// input its own name. Both are kPathFileAccessError.
void RenameIntoPlace(int directory_fd, WorkFile& work, const Backup& moved) {
  const int error = RenameNoReplace(directory_fd, work.name(), moved.input_name);
  if (error == EEXIST) {
    RemoveBackup(directory_fd, moved);
    Fail(kPathFileAccessError);
  }
  if (error != 0) {
    RenameNoReplace(directory_fd, moved.backup_name, moved.input_name);
    FailHost(error, HostStep::kRename);
  }
  if (const int look = LookForWork(directory_fd, moved.input_name, work); look != 0) {
    RenameNoReplace(directory_fd, moved.input_name, work.name());
    RenameNoReplace(directory_fd, moved.backup_name, moved.input_name);
    FailLook(look);
  }
  work.Keep();
}

// Opens the input by its own name and locks it, as a run holds its work
// file, for the moment the work file's name holds it: another run then finds
// that name locked, as it does every work file of a live run. The
// descriptor, or -1 where it cannot be locked at once (a symbolic link, a
// lock another holds): the swap goes on the same way all the same.
int LockInput(int directory_fd, const std::string& input_name, const FileStatus& input) {
  const int fd = openat(directory_fd, input_name.c_str(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &info) != 0 || !SameFile(input, info)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Closes a descriptor when it goes out of scope.
class Closer {
 public:
  explicit Closer(int fd) : fd_(fd) {}
  ~Closer() {
    if (fd_ >= 0) close(fd_);
  }
  Closer(const Closer&) = delete;
  Closer& operator=(const Closer&) = delete;

 private:
  int fd_;
};

// Puts the work file in place by exchanging its name with the input's, then
// checks both: should a new save have taken the input's name, or another
// file the work file's, since they were looked at, a second exchange gives
// both names back what they held, the backup link goes and nothing is lost
// (kPathFileAccessError). The work file's name, which then holds the input,
// is removed. False, with nothing done, where the file system cannot
// exchange names.
bool ExchangeNames(int directory_fd, WorkFile& work, const Backup& backup) {
  const Closer lock(LockInput(directory_fd, backup.input_name, backup.input));
  const int error = Exchange(directory_fd, work.name(), backup.input_name);
  if (RenameUnsupported(error)) return false;
  if (error != 0) {
    UndoBackup(directory_fd, backup);
    FailHost(error, HostStep::kRename);
  }
  const int placed = LookForWork(directory_fd, backup.input_name, work);
  const int kept = LookForInput(directory_fd, work.name(), backup);
  if (placed != 0 || kept != 0) {
    // Should even the exchange back fail, the backup keeps the input.
    if (Exchange(directory_fd, work.name(), backup.input_name) == 0)
      UndoBackup(directory_fd, backup);
    FailLook(Worse(placed, kept));
  }
  work.Keep();
  // A second link of the input, which its backup name keeps.
  RemoveIfNames(directory_fd, work.name().c_str(), backup.entry_device, backup.entry_inode);
  return true;
}

}  // namespace

void RefuseExistingBackup(const Directory& directory, const std::string& backup_dos) {
  if (directory.Find(backup_dos, HostStep::kRename).exists) Fail(kFileAlreadyExists);
}

Backup MakeBackup(const Directory& directory, const std::string& input_dos, const FileStatus& input,
                  const std::string& backup_spelling, const WorkFile& work) {
  const int at = directory.fd();
  const HostName input_name = directory.Find(input_dos, HostStep::kRename);
  if (!work.Named()) Fail(kPathFileAccessError);
  struct stat entry;
  if (fstatat(at, input_name.path.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
    FailLook(errno == ENOENT ? ESTALE : errno);
  if (const int error = StillNames(at, input_name.path, input, true); error != 0) FailLook(error);
  if (directory.Find(backup_spelling, HostStep::kRename).exists) Fail(kFileAlreadyExists);
  Backup backup{input_name.path, backup_spelling, true, input, entry.st_dev, entry.st_ino};
  const char* from = backup.input_name.c_str();
  const char* to = backup.backup_name.c_str();
  if (linkat(at, from, at, to, 0) != 0) {
    const int error = errno;
    if (error == EEXIST) Fail(kFileAlreadyExists);
    if (!NoLinksHere(error)) FailHost(error, HostStep::kRename);
    backup.linked = false;
    MoveToBackup(at, backup);
    return backup;
  }
  // The input's name was looked at before the link: the backup must be of
  // the same entry, or the link goes.
  if (const int look = LookForInput(at, backup.backup_name, backup); look != 0) {
    struct stat linked;
    if (fstatat(at, to, &linked, AT_SYMLINK_NOFOLLOW) == 0)
      RemoveIfNames(at, to, linked.st_dev, linked.st_ino);
    FailLook(look);
  }
  return backup;
}

void PutInPlace(const Directory& directory, WorkFile& work, const Backup& backup) {
  const int at = directory.fd();
  if (!backup.linked) {
    RenameIntoPlace(at, work, backup);
    return;
  }
  if (ExchangeNames(at, work, backup)) return;
  // No exchange on this file system: the link goes, and the input moves to
  // its backup name instead.
  if (const int error = RemoveBackup(at, backup); error != 0) FailLook(error);
  Backup moved = backup;
  moved.linked = false;
  MoveToBackup(at, moved);
  RenameIntoPlace(at, work, moved);
}

void PutInPlaceWithoutBackup(const Directory& directory, const std::string& input_dos,
                             const FileStatus& input, WorkFile& work) {
  const int at = directory.fd();
  const std::string name = directory.Find(input_dos, HostStep::kRename).path;
  if (!work.Named()) Fail(kPathFileAccessError);
  if (const int error = StillNames(at, name, input, true); error != 0) FailLook(error);
  // Held, when it can be, so that another run finds the work file's name
  // locked while it holds the input; a lock someone else holds is no reason
  // to stop.
  const Closer lock(LockInput(at, name, input));
  if (const int error = Exchange(at, work.name(), name); error != 0) {
    if (RenameUnsupported(error)) Fail(kPathFileAccessError);
    FailHost(error, HostStep::kRename);
  }
  // Another file renamed to either name since the look: both names get back
  // what they held, and the run ends.
  int look = LookForWork(at, name, work);
  if (look == 0) look = StillNames(at, work.name(), input, true);
  if (look != 0) {
    Exchange(at, work.name(), name);
    FailLook(look);
  }
  // The old file's name goes last; should that be refused, the input takes
  // its name back.
  if (unlinkat(at, work.name().c_str(), 0) != 0) {
    const int error = errno;
    Exchange(at, work.name(), name);
    FailHost(error, HostStep::kRename);
  }
  work.Keep();
}

}  // namespace platform
