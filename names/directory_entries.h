// The entries of a directory named by a DOS name, for the expansion of a
// name's wildcards and the walk of a directory.
#pragma once

#include <string>
#include <vector>

#include "names/dos_name.h"

namespace platform {

enum class EntryKind {
  kFile,       // a regular file, or a link to one
  kDirectory,  // a directory itself, not a link to one
  kOther,      // a link to a directory, a device, a FIFO, a link that leads nowhere
};

struct DirectoryEntry {
  std::string name;  // the host's name of the entry
  EntryKind kind;
};

// Returns the entries of the directory DOS name dos_directory names ("" the
// current one), without "." and "..", in byte order of their names. Throws
// the failure of a directory that is missing or cannot be read.
std::vector<DirectoryEntry> DirectoryEntries(DosNames& names, const std::string& dos_directory);

// Returns the host path of the directory DOS name dos_directory names ("."
// for "", the current one). Throws kPathNotFound for a missing one, else the
// host's failure.
std::string DirectoryHostPath(DosNames& names, const std::string& dos_directory);

// Returns whether DOS name names a directory, through a link too.
bool NamesDirectory(DosNames& names, const std::string& dos_name);

}  // namespace platform
