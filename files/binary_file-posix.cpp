// Binary files on a POSIX host: reads and writes at the file's position,
// room taken beforehand, and the file cut back and given its time again.
#include "files/binary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_status-posix.h"
#include "host/host_error.h"

namespace platform {
namespace {

using enum FailureNumber;

}  // namespace

FailureNumber BinaryFile::TryReadAt(char* into, size_t count, size_t& done) {
  done = 0;
  while (done < count) {
    const ssize_t got = pread(fd_, into + done, count - done, position_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return HostFailureNumber(errno, HostStep::kRead);
    if (got == 0) break;
    done += static_cast<size_t>(got);
    position_ += got;
  }
  return kNone;
}

FailureNumber BinaryFile::TryWriteAt(const char* from, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t put = pwrite(fd_, from + done, count - done, position_);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return HostFailureNumber(errno, HostStep::kWrite);
    if (put == 0) return kDiskFull;
    done += static_cast<size_t>(put);
    position_ += put;
  }
  return kNone;
}

bool BinaryFile::Reserve(int64_t length) {
  if (length <= 0) return true;
  for (;;) {
    if (fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, length) == 0) return true;
    if (errno == EINTR) continue;
    return errno != ENOSPC && errno != EDQUOT && errno != EFBIG;
  }
}

void BinaryFile::Truncate(int64_t length) {
  if (ftruncate(fd_, length) != 0) FailHost(errno, HostStep::kWrite);
}

void BinaryFile::Restore(const FileStatus& status) {
  Truncate(status.size);
  const struct timespec times[2] = {{0, UTIME_OMIT}, TimespecOf(status.modified)};
  if (futimens(fd_, times) != 0) FailHost(errno, HostStep::kWrite);
}

}  // namespace platform
