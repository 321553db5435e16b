// What the POSIX files share of a file's status: the host-neutral records
// of a struct stat, and its comparisons with what a run found before.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>

#include "files/file_status.h"

namespace platform {

inline FileTime TimeOf(const timespec& time) {
  return {static_cast<int64_t>(time.tv_sec), static_cast<int64_t>(time.tv_nsec)};
}

inline timespec TimespecOf(const FileTime& time) {
  return {static_cast<time_t>(time.seconds), static_cast<long>(time.nanoseconds)};
}

// Returns the size, permissions, identity and modification time info gives.
inline FileStatus StatusOf(const struct stat& info) {
  return {static_cast<int64_t>(info.st_size), static_cast<uint32_t>(info.st_mode & 07777),
          static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
          TimeOf(info.st_mtim)};
}

// Returns the owner, group, mode and device that info gives.
inline FileOwnership OwnershipOf(const struct stat& info) {
  return {static_cast<uint32_t>(info.st_uid), static_cast<uint32_t>(info.st_gid),
          static_cast<uint32_t>(info.st_mode & 07777), static_cast<uint64_t>(info.st_dev)};
}

// Returns whether info is of the file status describes.
inline bool SameFile(const FileStatus& status, const struct stat& info) {
  return info.st_dev == status.device && info.st_ino == status.inode;
}

// Returns whether info is of that file, with the same size and time.
inline bool Unchanged(const FileStatus& status, const struct stat& info) {
  return SameFile(status, info) && info.st_size == status.size &&
         TimeOf(info.st_mtim) == status.modified;
}

}  // namespace platform
