// The removal of a name only while it names a given file, so that a file
// that another process renames onto that name at the same moment is never
// removed in its place.
#pragma once

#include <sys/types.h>

namespace platform {

// Removes name in directory_fd when it names the file (device, inode), as
// lstat sees it: the entry is first moved to a private name of this process
// without replacing anything, looked at there and removed, or given its
// name back when it is another file. Where the file system has no
// no-replace rename the name is looked at and removed. Returns 0 when it
// was removed, ESTALE when the name does not name that file, else the
// errno of the refusal or of a look that could not tell (the name then
// still names what it named). Async-signal-safe.
int RemoveIfNames(int directory_fd, const char* name, dev_t device, ino_t inode) noexcept;

// The size of a private name of this process, with its terminating NUL.
constexpr unsigned kPrivateNameSize = 40;

// Moves name in directory_fd to a private name of this process (".klovet-PID-N")
// without replacing anything, and writes that name into aside. Returns 0, or
// the errno of the refusal (EEXIST when every private name is taken).
// Async-signal-safe.
int MoveAside(int directory_fd, const char* name, char (&aside)[kPrivateNameSize]) noexcept;

// Returns whether name in directory_fd names the file (device, inode), as
// lstat sees it. Async-signal-safe.
bool NamesFile(int directory_fd, const char* name, dev_t device, ino_t inode) noexcept;

}  // namespace platform
