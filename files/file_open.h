// The host calls behind opening a file by name for a DOS handle.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// What an existing entry is to an open: no file, a directory, or a file that
// may or may not be written.
enum class EntryKind { kMissing, kDirectory, kReadOnlyFile, kFile };

// Returns what the entry at host path is; kMissing when the host cannot tell.
EntryKind ProbeEntry(const std::string& path);

// Opens the file at host path to read (access 0), write (1) or both (2),
// never waiting on a FIFO (a host that tells a disk file from a pipe or
// device refuses the latter): returns 0 with the descriptor in fd, or the
// host error.
int OpenHostFile(const std::string& path, uint8_t access, int& fd);

// Returns the DOS error that a host error met on the way to an open stands
// for.
uint16_t OpenError(int host_error);

}  // namespace platform
