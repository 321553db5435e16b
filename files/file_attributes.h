// What a file is besides its bytes: owner and group, permission bits, POSIX
// ACL and the other extended attributes. The result of a run takes them from
// the input while it is still private.
#pragma once

#include "files/file_status.h"

namespace platform {

// Gives the file open as to_fd the owner and group of the file open as
// from_fd where the process may set them, the other extended attributes it
// can read and set, then the ACL and the mode exactly. from and to are what
// the run last found of the two files, so that neither is looked at again.
// Throws kPermissionDenied when the ACL cannot be made equal to the
// source's (the file would be more open than it), and the failure of a
// device that fails on the way.
void CopyAttributes(int from_fd, const FileOwnership& from, int to_fd, const FileOwnership& to);

}  // namespace platform
