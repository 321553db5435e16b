// The swap of a finished work file with its input, in two steps, such that
// the input's bytes have a name at every moment, only what this run wrote
// is put in place of only what it read, no rename ever replaces a name that
// was not checked, and a name is removed only while it holds the run's own
// file. A check that finds what the run did not put there stops the run
// with everything under a name, and the failure says where the original is.
#pragma once

#include <cstdint>
#include <string>

#include "files/file_status.h"
#include "files/work_file.h"
#include "names/directory.h"

namespace platform {

struct Backup {
  std::string input_name;  // host names in the directory
  std::string backup_name;
  FileStatus input;  // the file read
  // The input's entry itself, as lstat sees it: the file, or the symbolic
  // link it was read through.
  uint64_t entry_device;
  uint64_t entry_inode;
};

// Throws kFileAlreadyExists, with the cause "NAME exists", when the backup
// name (DOS component backup_dos) exists in directory, so that a run refuses it before it reads its
// input; the swap looks again. Else returns.
void RefuseExistingBackup(const Directory& directory, const std::string& backup_dos);

// Readies the swap: the work file leaves its public name for a private one
// of this run's own (another file that had taken the name gets it back), and
// the input's name (DOS component input_dos) is checked to still name the
// file input describes, unchanged in size and modification time; the
// backup will be spelt exactly as backup_spelling. Throws
// kPathFileAccessError when a check fails, kFileAlreadyExists where the
// host makes the backup name now and finds it taken, and the host's failure
// for other refusals; the work file then goes with its object.
Backup MakeBackup(const Directory& directory, const std::string& input_dos, const FileStatus& input,
                  const std::string& backup_spelling, WorkFile& work);

// Puts the work file under the input's name and keeps it, and the input
// under its backup name: by exchanging the work file's name with the input's
// and renaming the input on to its backup name, or, where names cannot be
// exchanged, by renaming the input to its backup name and the work file onto
// the input's name, each replacing nothing. Each move is checked after it: a
// new save of the input (another program renaming a new file over it) keeps
// the input's name whenever it came, another's file keeps the name it took,
// and kPathFileAccessError is thrown with the original under its own name or
// the one the failure names; a refused move undoes the ones before it and
// throws its failure (kFileAlreadyExists for a backup name taken meanwhile).
void PutInPlace(const Directory& directory, WorkFile& work, const Backup& backup);

// Puts the work file under the input's name (DOS component input_dos) and
// keeps no backup: readies it as MakeBackup does, exchanges the names (or,
// on a host without an exchange, replaces the input with work while the
// input moves to a private name of the run's own), checks both as
// PutInPlace does, and only then removes the input's other name while it
// holds the input. The input's name holds the input or the filtered text at
// every moment. Where the file system cannot exchange names,
// kPathFileAccessError with nothing done; a refused removal gives the input
// its name back before its failure is thrown.
void PutInPlaceWithoutBackup(const Directory& directory, const std::string& input_dos,
                             const FileStatus& input, WorkFile& work);

}  // namespace platform
