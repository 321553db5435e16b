// What the host says of a file, in terms every host shares: the files of
// each host fill these in from their own records.
#pragma once

#include <cstdint>

#include "host/file_time.h"

namespace platform {

// An open file's size, its permission bits, the identity that tells it from
// every other (device and inode, or volume and file index) and the time its
// bytes last changed.
struct FileStatus {
  int64_t size;
  uint32_t permissions;
  uint64_t device;
  uint64_t inode;
  FileTime modified;
};

// Who owns a file, and its mode bits (set-ID and sticky too), on the
// device it is on, as a look at it found them.
struct FileOwnership {
  uint32_t owner;
  uint32_t group;
  uint32_t mode;
  uint64_t device;
};

}  // namespace platform
