// DOS's attribute bits of an entry as a POSIX host keeps it.
#pragma once

#include <sys/stat.h>

#include <cstdint>

namespace platform {

constexpr uint16_t kAttributeReadOnly = 0x01;
constexpr uint16_t kAttributeDirectory = 0x10;
constexpr uint16_t kAttributeArchive = 0x20;

// Returns a directory's bits, else an archive's; read-only without its
// owner's write bit.
inline uint16_t DosAttributesOf(mode_t mode) {
  uint16_t attributes = S_ISDIR(mode) ? kAttributeDirectory : kAttributeArchive;
  if ((mode & S_IWUSR) == 0) attributes |= kAttributeReadOnly;
  return attributes;
}

}  // namespace platform
