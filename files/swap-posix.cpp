// The swap on POSIX hosts. The work file first leaves its public name for a
// private one of this run's own, so that a file another process renames onto
// that name is never touched; then the two names are exchanged, so that the
// input's name holds the input or the filtered text at every moment, and the
// input goes from the private name to its backup name by a rename that
// replaces nothing. The original only ever has one name, and every move is
// checked by identity after it: what the run did not put there stays where
// it is, and the failure says where the original is kept.
#include "files/swap.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_status-posix.h"
#include "files/name_removal.h"
#include "files/rename.h"
#include "host/failure.h"
#include "host/host_error.h"

namespace platform {
namespace {

using enum FailureNumber;

// Errors of a rename that mean the file system lacks the kind of rename.
bool RenameUnsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Renames from to to in directory_fd only where to does not exist: 0, or
// the errno (EEXIST for an existing target).
int RenameNoReplace(int directory_fd, const std::string& from, const std::string& to) {
  return platform::RenameNoReplace(directory_fd, from.c_str(), to.c_str());
}

// Exchanges the two names in directory_fd: 0, or the errno.
int Exchange(int directory_fd, const std::string& a, const std::string& b) {
  return ExchangeNames(directory_fd, a.c_str(), b.c_str());
}

// What a name holds, as lstat sees it: error 0 and its status, ESTALE when
// the name holds nothing, else the errno of a look that could not tell. A
// look that fails is tried once more.
struct Look {
  int error;
  struct stat info;
};

Look LookAt(int directory_fd, const std::string& name) {
  Look look{0, {}};
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (fstatat(directory_fd, name.c_str(), &look.info, AT_SYMLINK_NOFOLLOW) == 0) {
      look.error = 0;
      return look;
    }
    look.error = errno == ENOENT ? ESTALE : errno;
    if (look.error == ESTALE) break;
  }
  return look;
}

bool IsWorkFile(const struct stat& info, const WorkFile& work) {
  return work.IsFile(info.st_dev, info.st_ino);
}

bool IsWork(const Look& look, const WorkFile& work) {
  return look.error == 0 && IsWorkFile(look.info, work);
}

bool IsEntry(const Look& look, const Backup& backup) {
  return look.error == 0 && look.info.st_dev == backup.entry_device &&
         look.info.st_ino == backup.entry_inode;
}

// Whether a last look after a completed move finds no other file there than
// the input's entry: one that cannot tell is no sign of another.
bool StillHolds(const Look& look, const Backup& backup) {
  return look.error == 0 ? IsEntry(look, backup) : look.error != ESTALE;
}

// The error a look that did not find what it looked for stands for.
int Missed(const Look& look) {
  return look.error != 0 ? look.error : ESTALE;
}

// The failure a refused move or a look that did not find what it looked
// for stands for: kPathFileAccessError for a name that no longer names what
// it named (ESTALE), else the host's.
FailureNumber NumberOf(int error) {
  return error == ESTALE ? kPathFileAccessError : HostFailureNumber(error, HostStep::kRename);
}

[[noreturn]] void FailLook(int error) {
  Fail(NumberOf(error));
}

// Moves the work file from its public name to a private one, which it is
// known by from then on. A file that had taken the work file's name gets it
// back (kPathFileAccessError); where the file system cannot rename without
// replacing, nothing is done (kPathFileAccessError).
void TakeWorkAside(int directory_fd, WorkFile& work) {
  char aside[kPrivateNameSize];
  const int error = MoveAside(directory_fd, work.name().c_str(), aside);
  if (error == ENOENT || RenameUnsupported(error)) Fail(kPathFileAccessError);
  if (error != 0) FailHost(error, HostStep::kRename);
  const Look moved = LookAt(directory_fd, aside);
  if (!IsWork(moved, work)) {
    RenameNoReplace(directory_fd, aside, work.name());
    FailLook(Missed(moved));
  }
  work.Renamed(aside);
}

// Checks that name still names the input's entry, and through it the file
// the run read, unchanged in size and time: returns the entry's status, else
// kPathFileAccessError (or the host's failure of a look that cannot tell).
struct stat CheckInput(int directory_fd, const std::string& name, const FileStatus& input) {
  const Look entry = LookAt(directory_fd, name);
  if (entry.error != 0) FailLook(entry.error);
  struct stat file = entry.info;
  if (S_ISLNK(file.st_mode) && fstatat(directory_fd, name.c_str(), &file, 0) != 0)
    FailLook(errno == ENOENT ? ESTALE : errno);
  if (!Unchanged(input, file)) Fail(kPathFileAccessError);
  return entry.info;
}

// Exchanges the names back when the private name turned out to hold a new
// save of the input (it can have come from nowhere else): the save gets its
// name back and the work file its private one. Throws kPathFileAccessError.
[[noreturn]] void GiveSaveBack(int directory_fd, WorkFile& work, const Backup& backup,
                               const std::string& aside) {
  if (Exchange(directory_fd, aside, backup.input_name) != 0) {
    // The filtered text stays under the input's name; the save keeps the
    // private name.
    work.Renamed(backup.input_name);
    work.Keep();
  }
  Fail(kPathFileAccessError);
}

// The input's name lost the work file to another file (a new save) after
// the exchange: the save stays, and the original, under the private name,
// takes keep_as where it is free. Throws kPathFileAccessError saying where
// the original is.
[[noreturn]] void KeepOriginal(int directory_fd, const std::string& aside,
                               const std::string& keep_as) {
  if (!keep_as.empty() && RenameNoReplace(directory_fd, aside, keep_as) == 0)
    FailKeptAs(kPathFileAccessError, keep_as);
  FailKeptAs(kPathFileAccessError, aside);
}

// Undoes a completed exchange (the work file under the input's name, the
// original under the private name aside), then throws number: the original
// gets its name back and the work file its private one. A new save that
// took the input's name meanwhile gets it back; should a move be refused,
// the filtered text keeps the input's name and the failure says where the
// original is.
[[noreturn]] void UndoExchange(int directory_fd, WorkFile& work, const Backup& backup,
                               const std::string& aside, FailureNumber number) {
  if (Exchange(directory_fd, aside, backup.input_name) != 0) {
    work.Keep();
    FailKeptAs(number, aside);
  }
  const Look back = LookAt(directory_fd, aside);
  if (IsWork(back, work)) {
    work.Renamed(aside);
    Fail(number);
  }
  if (back.error == 0 && !IsEntry(back, backup)) {
    // A new save had taken the input's name: it gets it back.
    Exchange(directory_fd, aside, backup.input_name);
    FailKeptAs(number, aside);
  }
  FailKeptAs(number, IsEntry(back, backup) ? aside : "");
}

// Gives the original, under the private name aside, its backup name, and
// checks that it has it: a refusal undoes the exchange.
void MoveToBackup(int directory_fd, WorkFile& work, const Backup& backup,
                  const std::string& aside) {
  const int error = RenameNoReplace(directory_fd, aside, backup.backup_name);
  if (error != 0)
    UndoExchange(directory_fd, work, backup, aside,
                 error == EEXIST            ? kFileAlreadyExists
                 : RenameUnsupported(error) ? kPathFileAccessError
                                            : NumberOf(error));
  work.Keep();
  if (!StillHolds(LookAt(directory_fd, backup.backup_name), backup)) Fail(kPathFileAccessError);
}

// The swap where names cannot be exchanged: the input moves to its backup
// name, then the work file onto the input's name, each by a rename that
// replaces nothing and is checked after it. A new save that took the
// input's name on the way keeps it.
void MoveIntoPlace(int directory_fd, WorkFile& work, const Backup& backup) {
  int error = RenameNoReplace(directory_fd, backup.input_name, backup.backup_name);
  if (error == EEXIST) Fail(kFileAlreadyExists);
  if (RenameUnsupported(error)) Fail(kPathFileAccessError);
  if (error != 0) FailLook(error);
  const Look moved = LookAt(directory_fd, backup.backup_name);
  if (!IsEntry(moved, backup)) {
    // A new save had taken the input's name just before the move.
    RenameNoReplace(directory_fd, backup.backup_name, backup.input_name);
    FailLook(Missed(moved));
  }
  error = RenameNoReplace(directory_fd, work.name(), backup.input_name);
  if (error == EEXIST) FailKeptAs(kPathFileAccessError, backup.backup_name);
  if (error != 0) {
    if (RenameNoReplace(directory_fd, backup.backup_name, backup.input_name) != 0)
      FailKeptAs(NumberOf(error), backup.backup_name);
    FailLook(error);
  }
  work.Renamed(backup.input_name);
  work.Keep();
  const Look placed = LookAt(directory_fd, backup.input_name);
  if (placed.error == ESTALE || (placed.error == 0 && !IsWorkFile(placed.info, work)))
    FailKeptAs(kPathFileAccessError, backup.backup_name);
}

// Exchanges the work file's private name with the input's name and sorts
// out what the two names hold. Returns true when the input's name holds the
// work file and the private name the input's entry; false where names
// cannot be exchanged, with nothing done. Otherwise throws: a new save that
// came before the exchange gets its name back, one that came after keeps
// it while the original takes keep_as (or keeps the private name).
bool ExchangeWithInput(int directory_fd, WorkFile& work, const Backup& backup,
                       const std::string& keep_as) {
  const std::string aside = work.name();
  const int error = Exchange(directory_fd, aside, backup.input_name);
  if (RenameUnsupported(error)) return false;
  if (error != 0) FailLook(error);
  const Look placed = LookAt(directory_fd, backup.input_name);
  const Look kept = LookAt(directory_fd, aside);
  const bool is_work = IsWork(placed, work), is_entry = IsEntry(kept, backup);
  if (is_work && is_entry) return true;
  if (is_work && kept.error == 0) GiveSaveBack(directory_fd, work, backup, aside);
  if (is_entry && placed.error == 0) KeepOriginal(directory_fd, aside, keep_as);
  // Neither look could tell: the exchange is undone, as nothing says that
  // anything but it changed the two names.
  if (placed.error != 0 && placed.error != ESTALE && kept.error != 0 && kept.error != ESTALE) {
    if (Exchange(directory_fd, aside, backup.input_name) != 0)
      FailKeptAs(NumberOf(placed.error), aside);
    FailLook(placed.error);
  }
  // One look could not tell, or neither name holds what it should:
  // everything stays under the name it has now.
  if (is_work) {
    work.Renamed(backup.input_name);
    work.Keep();
    FailKeptAs(NumberOf(Missed(kept)), aside);
  }
  FailKeptAs(NumberOf(Missed(placed)), is_entry ? aside : "");
}

}  // namespace

void RefuseExistingBackup(const Directory& directory, const std::string& backup_dos) {
  const HostName backup = directory.Find(backup_dos, HostStep::kRename);
  if (backup.exists) FailBecause(kFileAlreadyExists, backup.path + " exists");
}

Backup MakeBackup(const Directory& directory, const std::string& input_dos, const FileStatus& input,
                  const std::string& backup_spelling, WorkFile& work) {
  const int at = directory.fd();
  const HostName input_name = directory.Known(input_dos, HostStep::kRename);
  TakeWorkAside(at, work);
  const struct stat entry = CheckInput(at, input_name.path, input);
  return {input_name.path, backup_spelling, input, entry.st_dev, entry.st_ino};
}

void PutInPlace(const Directory& directory, WorkFile& work, const Backup& backup) {
  const int at = directory.fd();
  const std::string aside = work.name();
  if (!ExchangeWithInput(at, work, backup, backup.backup_name)) {
    MoveIntoPlace(at, work, backup);
    return;
  }
  work.Renamed(backup.input_name);
  MoveToBackup(at, work, backup, aside);
}

void PutInPlaceWithoutBackup(const Directory& directory, const std::string& input_dos,
                             const FileStatus& input, WorkFile& work) {
  const Backup backup = MakeBackup(directory, input_dos, input, "", work);
  const int at = directory.fd();
  const std::string aside = work.name();
  if (!ExchangeWithInput(at, work, backup, "")) Fail(kPathFileAccessError);
  work.Renamed(backup.input_name);
  // The input's last name goes only while it holds the input; should the
  // removal be refused, the names are exchanged back.
  const int error = RemoveIfNames(at, aside.c_str(), backup.entry_device, backup.entry_inode);
  if (error == 0 || error == ESTALE) work.Keep();
  if (error == 0) return;
  // Another file took the private name: it stays there, and so does the
  // filtered text under the input's name.
  if (error == ESTALE) Fail(kPathFileAccessError);
  UndoExchange(at, work, backup, aside, NumberOf(error));
}

}  // namespace platform
