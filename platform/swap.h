// The swap of a finished work file with its input, in two steps, such that
// the input's bytes have a name at every moment, only what this run wrote
// is put in place of only what it read, and no rename ever replaces a name
// that was not checked: names are exchanged and both checked after, or
// renamed onto a name that must not exist.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/channels.h"
#include "platform/directory.h"
#include "platform/work_file.h"

namespace platform {

struct Backup {
  std::string input_name;  // host names in the directory
  std::string backup_name;
  bool linked;       // the backup is a second link: the input still has its name
  FileStatus input;  // the file read
  // The input's entry itself, as lstat sees it: the file, or the symbolic
  // link it was read through.
  dev_t entry_device;
  ino_t entry_inode;
};

// Throws kFileAlreadyExists when the backup name (DOS component backup_dos)
// exists in directory, so that a run refuses it before it reads its input;
// the swap looks again. Else returns.
void RefuseExistingBackup(const Directory& directory, const std::string& backup_dos);

// Checks that the work file's name still names work and the input's name
// (DOS component input_dos) still names the file input describes, unchanged
// in size and modification time: kPathFileAccessError otherwise, with
// nothing done. Then gives the input the backup name spelt exactly as
// backup_spelling as a second link, or, on a file system without links, by a
// rename that replaces nothing. Throws kFileAlreadyExists when an entry
// matches the backup name without regard to case, kPathFileAccessError where
// the file system can rename only by replacing (nothing changed), and the
// host's failure for other refusals.
Backup MakeBackup(const Directory& directory, const std::string& input_dos, const FileStatus& input,
                  const std::string& backup_spelling, const WorkFile& work);

// Puts the work file under the input's name and keeps it: by exchanging the
// two names and checking both (the work file's name, which then holds the
// input, is removed), or, where names cannot be exchanged, by a rename onto
// the input's name once the input has moved to its backup name. When the
// input's name turns out to hold a new file (a save by another program) or
// the work file's name another file, each name gets back what it held, the
// backup goes and kPathFileAccessError is thrown; another refusal undoes the
// backup before the host's failure is thrown.
void PutInPlace(const Directory& directory, WorkFile& work, const Backup& backup);

// Puts the work file under the input's name (DOS component input_dos) and
// keeps no backup: checks both names as MakeBackup does, exchanges them (or,
// on a host without an exchange, replaces the input with work while the
// input moves to a private name of the run's own), and checks again that the
// input's name holds work and the other name the file input describes,
// unchanged; only then is that other name, which holds the input, removed.
// The input's name holds the input or the filtered text at every moment.
// When a check fails after the exchange, each name gets back what it held
// and kPathFileAccessError is thrown; where the file system cannot exchange
// names, kPathFileAccessError with nothing done. Other refusals raise the
// host's failure, with nothing changed.
void PutInPlaceWithoutBackup(const Directory& directory, const std::string& input_dos,
                             const FileStatus& input, WorkFile& work);

}  // namespace platform
