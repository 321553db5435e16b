// The host's two renames beyond a plain one, for the swap and the removal of
// a name: a rename that replaces nothing and an exchange of two names.
#pragma once

namespace platform {

// Renames from to to, both in the directory open as dir_fd, only where to
// does not exist. Returns 0, or the errno of the refusal (EEXIST for an
// existing target; EINVAL, ENOSYS or EOPNOTSUPP where the file system has
// no such rename). Async-signal-safe.
int RenameNoReplace(int dir_fd, const char* from, const char* to) noexcept;

// Exchanges the names a and b in the directory open as dir_fd at once.
// Returns 0, or the errno of the refusal (EINVAL, ENOSYS or EOPNOTSUPP
// where names cannot be exchanged there). Async-signal-safe.
int ExchangeNames(int dir_fd, const char* a, const char* b) noexcept;

}  // namespace platform
