// A file's time as every host gives it: seconds since 1970 and the
// nanoseconds past them, without the host's own type.
#pragma once

#include <cstdint>

namespace platform {

struct FileTime {
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  bool operator==(const FileTime&) const = default;
};

}  // namespace platform
