#include "files/name_removal.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/rename.h"

namespace platform {
namespace {

// How many private names are tried when others already exist.
constexpr unsigned kPrivateNames = 8;

// This process's id, asked once (a plain read is async-signal-safe).
volatile pid_t process_id = 0;

// Writes ".klovet-PID-N" into out, without the C library's formatting (it is
// not async-signal-safe).
void PrivateName(char (&out)[kPrivateNameSize], unsigned attempt) noexcept {
  if (process_id == 0) process_id = getpid();
  char digits[24];
  int count = 0;
  for (unsigned long pid = static_cast<unsigned long>(process_id); count == 0 || pid != 0;
       pid /= 10)
    digits[count++] = static_cast<char>('0' + pid % 10);
  const char prefix[] = ".klovet-";
  int at = 0;
  for (const char c : prefix)
    if (c != '\0') out[at++] = c;
  while (count > 0) out[at++] = digits[--count];
  out[at++] = '-';
  out[at++] = static_cast<char>('0' + attempt % 10);
  out[at] = '\0';
}

// Whether name names the file: 0, ESTALE for another file or none, else
// the errno of a look that failed.
int Look(int directory_fd, const char* name, dev_t device, ino_t inode) noexcept {
  struct stat now;
  if (fstatat(directory_fd, name, &now, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? ESTALE : errno;
  return now.st_dev == device && now.st_ino == inode ? 0 : ESTALE;
}

// A look that fails is tried once more before the file counts as unknown.
int LookTwice(int directory_fd, const char* name, dev_t device, ino_t inode) noexcept {
  const int first = Look(directory_fd, name, device, inode);
  return first == 0 || first == ESTALE ? first : Look(directory_fd, name, device, inode);
}

int RemovePlainly(int directory_fd, const char* name, dev_t device, ino_t inode) noexcept {
  if (const int error = LookTwice(directory_fd, name, device, inode); error != 0) return error;
  return unlinkat(directory_fd, name, 0) == 0 ? 0 : errno;
}

}  // namespace

bool NamesFile(int directory_fd, const char* name, dev_t device, ino_t inode) noexcept {
  struct stat now;
  return fstatat(directory_fd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == device &&
         now.st_ino == inode;
}

int MoveAside(int directory_fd, const char* name, char (&aside)[kPrivateNameSize]) noexcept {
  for (unsigned attempt = 0; attempt < kPrivateNames; ++attempt) {
    PrivateName(aside, attempt);
    // A private name already is not moved onto itself.
    if (strcmp(aside, name) == 0) continue;
    const int error = RenameNoReplace(directory_fd, name, aside);
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

int RemoveIfNames(int directory_fd, const char* name, dev_t device, ino_t inode) noexcept {
  // A look that fails cannot tell: the move aside and the look there do.
  if (Look(directory_fd, name, device, inode) == ESTALE) return ESTALE;
  char aside[kPrivateNameSize];
  const int moved = MoveAside(directory_fd, name, aside);
  if (moved == ENOENT) return ESTALE;
  // No no-replace rename here, or the move was refused: removed in place.
  if (moved != 0) return RemovePlainly(directory_fd, name, device, inode);
  if (const int error = LookTwice(directory_fd, aside, device, inode); error != 0) {
    // Another file took the name just before the move (or it cannot be
    // told): it gets its name back.
    RenameNoReplace(directory_fd, aside, name);
    return error;
  }
  if (unlinkat(directory_fd, aside, 0) == 0) return 0;
  const int error = errno;
  // A refused removal leaves the file under the name it had.
  RenameNoReplace(directory_fd, aside, name);
  return error;
}

}  // namespace platform
