// File channels on a POSIX host: descriptors, opened relative to the run's
// directory, and read and written at a position.
#include "files/channels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "files/channel_host.h"
#include "host/failure.h"
#include "host/host_error.h"
#include "host/write_all.h"
#include "names/directory.h"
#include "names/dos_name.h"

namespace platform {
namespace {

using enum FailureNumber;

struct stat StatOrFail(int fd, HostStep step) {
  struct stat info;
  if (fstat(fd, &info) != 0) {
    const int error = errno;
    close(fd);
    FailHost(error, step);
  }
  return info;
}

[[noreturn]] void CloseAndFail(int fd, FailureNumber number) {
  close(fd);
  Fail(number);
}

// A copy of fd that no program started later inherits, and its identity;
// throws the host's failure for step when either cannot be had.
int CopyDescriptor(int fd, HostStep step, struct stat& info) {
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) FailHost(errno, step);
  info = StatOrFail(copy, step);
  return copy;
}

// True when another process holds a write lock on the file.
bool WriteLockedElsewhere(int fd) {
  struct flock lock = {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

}  // namespace

FileOwnership OwnershipOf(const struct stat& info) {
  return {static_cast<uint32_t>(info.st_uid), static_cast<uint32_t>(info.st_gid),
          static_cast<uint32_t>(info.st_mode & 07777), static_cast<uint64_t>(info.st_dev)};
}

namespace {

bool OwnerMayWrite(const struct stat& info) {
  return (info.st_mode & S_IWUSR) != 0;
}

// Refusals of a write access that leave reading possible: no permission, a
// read-only file system, a program running from the file.
bool WriteRefused(int error) {
  return error == EACCES || error == EROFS || error == EPERM || error == ETXTBSY;
}

// Opens an existing file in binary mode: read and write, else write only,
// else read only. A file without its owner's write bit is read-only.
// O_NONBLOCK: a FIFO or device is refused afterwards, never waited on.
int OpenExistingBinary(const std::string& path, const struct stat& info, bool& writable,
                       bool& readable) {
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  writable = readable = true;
  if (OwnerMayWrite(info)) {
    for (int access : {O_RDWR, O_WRONLY}) {
      const int fd = open(path.c_str(), access | kFlags);
      readable = access == O_RDWR;
      if (fd >= 0 || !WriteRefused(errno)) return fd;
    }
  }
  writable = false;
  readable = true;
  return open(path.c_str(), O_RDONLY | kFlags);
}

}  // namespace

FailureNumber Channel::TryReadAt(char* into, size_t count, size_t& done) {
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

FailureNumber Channel::TryWriteAt(const char* from, size_t count) {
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

bool Channel::Reserve(int64_t length) {
  if (length <= 0) return true;
  for (;;) {
    if (fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, length) == 0) return true;
    if (errno == EINTR) continue;
    return errno != ENOSPC && errno != EDQUOT && errno != EFBIG;
  }
}

FileStatus Channel::Status() const {
  struct stat info;
  if (fstat(fd_, &info) != 0) FailHost(errno, HostStep::kOther);
  return {info.st_size, static_cast<uint32_t>(info.st_mode & 07777), info.st_dev, info.st_ino,
          info.st_mtim};
}

bool SameFile(const FileStatus& status, const struct stat& info) {
  return info.st_dev == status.device && info.st_ino == status.inode;
}

bool Unchanged(const FileStatus& status, const struct stat& info) {
  return SameFile(status, info) && info.st_size == status.size &&
         info.st_mtim.tv_sec == status.modified.tv_sec &&
         info.st_mtim.tv_nsec == status.modified.tv_nsec;
}

int64_t Channel::Length() const {
  struct stat info;
  if (fstat(fd_, &info) != 0) FailHost(errno, HostStep::kOther);
  return info.st_size;
}

void Channel::Truncate(int64_t length) {
  if (ftruncate(fd_, length) != 0) FailHost(errno, HostStep::kWrite);
}

void Channel::Restore(const FileStatus& status) {
  Truncate(status.size);
  const struct timespec times[2] = {{0, UTIME_OMIT}, status.modified};
  if (futimens(fd_, times) != 0) FailHost(errno, HostStep::kWrite);
}

void ChannelTable::OpenInput(int number, const Directory& directory,
                             const std::string& dos_component) {
  Channel& channel = Free(number);
  const HostName host = directory.Find(dos_component, HostStep::kOpenInput);
  if (!host.exists) Fail(kFileNotFound);
  // O_NONBLOCK: a FIFO must be refused, not waited on.
  const int fd =
      openat(directory.fd(), host.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) FailHost(errno, HostStep::kOpenInput);
  const struct stat info = StatOrFail(fd, HostStep::kOpenInput);
  if (!S_ISREG(info.st_mode)) CloseAndFail(fd, kPathFileAccessError);
  if (WriteLockedElsewhere(fd)) CloseAndFail(fd, kPermissionDenied);
  if (HasOpen(info)) CloseAndFail(fd, kFileAlreadyOpen);
  fcntl(fd, F_SETFL, 0);
  channel.Attach(fd, ChannelMode::kInput, info.st_dev, info.st_ino, input_worker_);
  channel.counted_ = true;
  channel.opened_ = {info.st_size, static_cast<uint32_t>(info.st_mode & 07777), info.st_dev,
                     info.st_ino, info.st_mtim};
  channel.opened_change_ = info.st_ctim;
  channel.opened_links_ = info.st_nlink;
  channel.ownership_ = OwnershipOf(info);
}

bool Channel::ChangedWhileRead() {
  struct stat info;
  if (fstat(fd_, &info) != 0) FailHost(errno, HostStep::kRead);
  ownership_ = OwnershipOf(info);
  if (info.st_size < opened_.size) return true;
  if (info.st_size > opened_.size || info.st_nlink != opened_links_) return false;
  return info.st_ctim.tv_sec != opened_change_.tv_sec ||
         info.st_ctim.tv_nsec != opened_change_.tv_nsec;
}

void ChannelTable::AttachOutput(int number, int fd) {
  Channel& channel = Free(number);
  struct stat info;
  const int copy = CopyDescriptor(fd, HostStep::kCreateWork, info);
  channel.Attach(copy, ChannelMode::kOutput, info.st_dev, info.st_ino, output_worker_);
}

void ChannelTable::AttachStandardInput(int number) {
  Channel& channel = Free(number);
  struct stat info;
  const int copy = CopyDescriptor(STDIN_FILENO, HostStep::kOpenInput, info);
  channel.Attach(copy, ChannelMode::kInput, info.st_dev, info.st_ino, input_worker_);
}

void ChannelTable::AttachStandardOutput(int number) {
  Channel& channel = Free(number);
  struct stat info;
  const int copy = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (copy < 0 || fstat(copy, &info) != 0) {
    const int error = errno;
    if (copy >= 0) close(copy);
    channel.Attach(-1, ChannelMode::kOutput, 0, 0, output_worker_);
    channel.NoteWrite(error);
    return;
  }
  channel.Attach(copy, ChannelMode::kOutput, info.st_dev, info.st_ino, output_worker_);
}

int Channel::ReadFileAt(int fd, char* into, size_t count, int64_t offset, size_t& got) noexcept {
  for (;;) {
    const ssize_t read = pread(fd, into, count, offset);
    if (read >= 0) {
      got = static_cast<size_t>(read);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int64_t Channel::LengthOf(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) FailHost(errno, HostStep::kRead);
  return info.st_size;
}

void ChannelTable::OpenBinary(int number, const std::string& dos_name) {
  Channel& channel = Free(number);
  const HostName host = ResolveOrFail(names_, dos_name, HostStep::kOther);
  struct stat info;
  int fd;
  bool created = false, writable = true, readable = true;
  if (host.exists) {
    if (stat(host.path.c_str(), &info) != 0) FailHost(errno, HostStep::kOther);
    if (!S_ISREG(info.st_mode)) Fail(kPathFileAccessError);
    if (HasOpen(info)) Fail(kFileAlreadyOpen);
    fd = OpenExistingBinary(host.path, info, writable, readable);
  } else {
    fd = open(host.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
              0666);
    created = true;
  }
  if (fd < 0) FailHost(errno, HostStep::kOther);
  info = StatOrFail(fd, HostStep::kOther);
  // Swapped for a FIFO or device since the lookup.
  if (!S_ISREG(info.st_mode)) CloseAndFail(fd, kPathFileAccessError);
  fcntl(fd, F_SETFL, 0);
  channel.Attach(fd, ChannelMode::kBinary, info.st_dev, info.st_ino, input_worker_);
  channel.created_ = created;
  channel.writable_ = writable;
  channel.readable_ = readable;
}

FailureNumber ChannelTable::CloseDescriptor(int fd) {
  if (close(fd) != 0 && errno != EINTR) return HostFailureNumber(errno, HostStep::kClose);
  return kNone;
}

int RemoveHostFile(const std::string& path) {
  return unlink(path.c_str()) == 0 ? 0 : errno;
}

}  // namespace platform
