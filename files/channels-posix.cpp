// File channels on a POSIX host: the table's opens, relative to the run's
// directory, of descriptors for text and binary channels, and what the host
// says of an open file.
#include "files/channels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "files/channel_host.h"
#include "files/file_status-posix.h"
#include "host/failure.h"
#include "host/host_error.h"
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

FileStatus ChannelFile::Status() const {
  struct stat info;
  if (fstat(fd_, &info) != 0) FailHost(errno, HostStep::kOther);
  return StatusOf(info);
}

// A POSIX file may be replaced whoever holds it open: both uses open alike.
void ChannelTable::OpenInput(ChannelNumber number, const Directory& directory,
                             const std::string& dos_component, InputUse) {
  Slot& slot = Free(number);
  const HostName host = directory.Find(dos_component, HostStep::kOpenInput);
  if (!host.exists) Fail(kFileNotFound);
  // O_NONBLOCK: a FIFO must be refused, not waited on.
  const int fd =
      openat(directory.fd(), host.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) FailHostOn(errno, HostStep::kOpenInput, dos_component);
  const struct stat info = StatOrFail(fd, HostStep::kOpenInput);
  if (S_ISDIR(info.st_mode)) {
    close(fd);
    FailBecause(kPathFileAccessError, kDirectoryCause);
  }
  if (!S_ISREG(info.st_mode)) CloseAndFail(fd, kPathFileAccessError);
  if (WriteLockedElsewhere(fd)) CloseAndFail(fd, kPermissionDenied);
  if (HasOpen(info.st_dev, info.st_ino)) CloseAndFail(fd, kFileAlreadyOpen);
  fcntl(fd, F_SETFL, 0);
  TextInput& input = OpenAsInput(slot, fd, info.st_dev, info.st_ino);
  input.counted_ = true;
  input.opened_ = StatusOf(info);
  input.opened_change_ = TimeOf(info.st_ctim);
  input.opened_links_ = info.st_nlink;
  input.ownership_ = OwnershipOf(info);
}

bool TextInput::ChangedWhileRead() {
  struct stat info;
  if (fstat(fd_, &info) != 0) FailHost(errno, HostStep::kRead);
  ownership_ = OwnershipOf(info);
  if (info.st_size < opened_.size) return true;
  if (info.st_size > opened_.size || info.st_nlink != opened_links_) return false;
  return TimeOf(info.st_ctim) != opened_change_;
}

void ChannelTable::AttachOutput(ChannelNumber number, int fd) {
  Slot& slot = Free(number);
  struct stat info;
  const int copy = CopyDescriptor(fd, HostStep::kCreateWork, info);
  OpenAsOutput(slot, copy, info.st_dev, info.st_ino);
}

void ChannelTable::AttachStandardInput(ChannelNumber number) {
  Slot& slot = Free(number);
  struct stat info;
  const int copy = CopyDescriptor(STDIN_FILENO, HostStep::kOpenInput, info);
  OpenAsInput(slot, copy, info.st_dev, info.st_ino);
}

void ChannelTable::AttachStandardOutput(ChannelNumber number) {
  Slot& slot = Free(number);
  struct stat info;
  const int copy = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (copy < 0 || fstat(copy, &info) != 0) {
    const int error = errno;
    if (copy >= 0) close(copy);
    OpenAsOutput(slot, -1, 0, 0).NoteWrite(error);
    return;
  }
  OpenAsOutput(slot, copy, info.st_dev, info.st_ino);
}

void ChannelTable::OpenBinary(ChannelNumber number, const std::string& dos_name) {
  Slot& slot = Free(number);
  const HostName host = ResolveOrFail(names_, dos_name, HostStep::kOther);
  struct stat info;
  int fd;
  bool created = false, writable = true, readable = true;
  if (host.exists) {
    if (stat(host.path.c_str(), &info) != 0) FailHost(errno, HostStep::kOther);
    if (!S_ISREG(info.st_mode)) Fail(kPathFileAccessError);
    if (HasOpen(info.st_dev, info.st_ino)) Fail(kFileAlreadyOpen);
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
  BinaryFile& file = OpenAsBinary(slot, fd, info.st_dev, info.st_ino);
  file.created_ = created;
  file.writable_ = writable;
  file.readable_ = readable;
}

FailureNumber ChannelTable::CloseDescriptor(int fd) {
  if (close(fd) != 0 && errno != EINTR) return HostFailureNumber(errno, HostStep::kClose);
  return kNone;
}

int ReadFileAt(int fd, char* into, size_t count, int64_t offset, size_t& got) noexcept {
  for (;;) {
    const ssize_t read = pread(fd, into, count, offset);
    if (read >= 0) {
      got = static_cast<size_t>(read);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int64_t LengthOf(int fd, HostStep step) {
  struct stat info;
  if (fstat(fd, &info) != 0) FailHost(errno, step);
  return info.st_size;
}

int RemoveHostFile(const std::string& path) {
  return unlink(path.c_str()) == 0 ? 0 : errno;
}

}  // namespace platform
