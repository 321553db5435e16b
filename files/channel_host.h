// What the channel files share beneath channels.h: the host name of a DOS
// name or its failure, the host's reads and lengths of an open file by its
// descriptor, and the host's removal of a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/host_error.h"
#include "names/dos_name.h"

namespace platform {

// Returns the host name of DOS name; throws the failure of a name that has
// none, as met at step.
HostName ResolveOrFail(DosNames& names, const std::string& dos_name, HostStep step);

// Reads up to count bytes of the open file fd at offset into into, again
// after a signal: 0 with got the bytes read (0 at the end of the file), or
// the host's error of a refusal.
int ReadFileAt(int fd, char* into, size_t count, int64_t offset, size_t& got) noexcept;

// Returns the length of the open file fd; throws the host's failure, as met
// at step.
int64_t LengthOf(int fd, HostStep step);

// Removes the file at host path: returns 0, or the host error.
int RemoveHostFile(const std::string& path);

}  // namespace platform
