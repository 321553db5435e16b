// The swap of a finished work file with its input, in two steps, such that
// the input's bytes have a name at every moment and only what this run wrote
// is put in place of only what it read.
#pragma once

#include <string>

#include "platform/channels.h"
#include "platform/directory.h"
#include "platform/work_file.h"

namespace platform {

struct Backup {
  std::string input_name;  // host names in the directory
  std::string backup_name;
  bool linked;  // the input still has its own name as well
  FileStatus input;
};

// Checks that the work file's name still names work and the input's name
// (DOS component input_dos) still names the file input describes, unchanged
// in size and modification time: kPathFileAccessError otherwise, with
// nothing done. Then gives the input its backup name (DOS component
// backup_dos) as a second link, or, on a file system without links, by a
// rename. Throws kFileAlreadyExists when the backup name exists, and the
// host's failure for other refusals.
Backup MakeBackup(const Directory& directory, const std::string& input_dos, const FileStatus& input,
                  const std::string& backup_dos, const WorkFile& work);

// Puts the work file under the input's name and keeps it: by exchanging the
// two names where the file system can (the work file's name is then
// removed), else by a rename. When that fails, undoes the backup before it
// raises the failure. When the input's name then holds another file than
// work (renamed to the work file's name meanwhile), gives both names back
// what they held (after a rename: the input its name, from the backup) and
// throws kPathFileAccessError.
void PutInPlace(const Directory& directory, WorkFile& work, const Backup& backup);

// Puts the work file under the input's name (DOS component input_dos) and
// keeps no backup: checks both names as MakeBackup does, exchanges them, and
// checks again that the input's name holds work and the work file's name the
// file input describes, unchanged; only then is the work file's name, which
// holds the input, removed. The input's name holds the input or the filtered
// text at every moment. When a check fails after the exchange, the names are
// exchanged back and kPathFileAccessError is thrown; where the file system
// cannot exchange names, kPathFileAccessError with nothing done. Other
// refusals raise the host's failure, with nothing changed.
void PutInPlaceWithoutBackup(const Directory& directory, const std::string& input_dos,
                             const FileStatus& input, WorkFile& work);

}  // namespace platform
