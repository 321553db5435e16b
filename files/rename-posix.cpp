/*
 * Makes both renames with one renameat2 call each, told apart by its flag, and returns errno when
 * the call fails.
 */
#include "files/rename.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

namespace platform {

int RenameNoReplace(int dir_fd, const char* from, const char* to) noexcept {
  return renameat2(dir_fd, from, dir_fd, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

int ExchangeNames(int dir_fd, const char* a, const char* b) noexcept {
  return renameat2(dir_fd, a, dir_fd, b, RENAME_EXCHANGE) == 0 ? 0 : errno;
}

}  // namespace platform
