// The renames of the web host, whose file system (emscripten's) has renameat
// only. No other process renames there: a run is the only one in its
// directory but for the user's own changes.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/rename.h"

namespace platform {

// A second name made by link() and the first one removed replaces nothing;
// where the file system makes no links, to is looked at and then renamed
// onto.
int RenameNoReplace(int dir_fd, const char* from, const char* to) noexcept {
  if (linkat(dir_fd, from, dir_fd, to, 0) == 0) {
    if (unlinkat(dir_fd, from, 0) == 0) return 0;
    const int error = errno;
    unlinkat(dir_fd, to, 0);
    return error;
  }
  if (errno == EEXIST) return EEXIST;
  struct stat info;
  if (fstatat(dir_fd, to, &info, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return renameat(dir_fd, from, dir_fd, to) == 0 ? 0 : errno;
}

// Names are never exchanged here: the swap takes its way without an
// exchange.
int ExchangeNames(int, const char*, const char*) noexcept {
  return EINVAL;
}

}  // namespace platform
