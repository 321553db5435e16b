#include "platform/channels.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos_name.h"
#include "platform/failure.h"
#include "platform/host_error.h"
#include "platform/write_all.h"

namespace platform {
namespace {

// Reads go through a buffer that stays in the processor's cache (a larger one
// makes each copy out of the page cache slower); writes in larger pieces.
constexpr size_t kInputBufferSize = 64 * 1024;
// Readable bytes around the buffered input, for scans that load whole
// vectors across its edges.
constexpr size_t kInputMargin = 128;
constexpr size_t kOutputBufferSize = 128 * 1024;

using enum FailureNumber;

HostName ResolveOrFail(DosNames& names, const std::string& dos_name, HostStep step) {
  HostName host = names.Resolve(dos_name);
  if (host.error != 0) FailHost(host.error, step);
  return host;
}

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

// True when another process holds a write lock on the file.
bool WriteLockedElsewhere(int fd) {
  struct flock lock = {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// kNone once the lock is ours and the name still names the file;
// kPermissionDenied when another run holds it or renamed it away meanwhile;
// else the host's failure.
FailureNumber LockWorkFile(int lock, const std::string& path, const struct stat& info) {
  if (flock(lock, LOCK_EX | LOCK_NB) != 0) return kPermissionDenied;
  struct stat now;
  if (stat(path.c_str(), &now) != 0)
    return errno == ENOENT ? kPermissionDenied : HostFailureNumber(errno, HostStep::kCreateWork);
  return now.st_ino == info.st_ino && now.st_dev == info.st_dev ? kNone : kPermissionDenied;
}

// Writes size bytes, counting in done what went out: the failure of a
// refusal or a short write, or kNone.
FailureNumber WriteOut(int fd, const char* data, size_t size, size_t& done) {
  const int error = WriteAll(fd, data, size, done);
  return error == 0 ? kNone : HostFailureNumber(error, HostStep::kWrite);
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
int OpenExistingBinary(const std::string& path, const struct stat& info, bool& writable) {
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  writable = true;
  if (OwnerMayWrite(info)) {
    for (int access : {O_RDWR, O_WRONLY}) {
      const int fd = open(path.c_str(), access | kFlags);
      if (fd >= 0 || !WriteRefused(errno)) return fd;
    }
  }
  writable = false;
  return open(path.c_str(), O_RDONLY | kFlags);
}

}  // namespace

void Channel::Refill() {
  begin_ = end_ = kInputMargin;
  ++fills_;
  for (;;) {
    const ssize_t got = read(fd_, buffer_.data() + kInputMargin, kInputBufferSize);
    if (got >= 0) {
      end_ += static_cast<size_t>(got);
      return;
    }
    if (errno != EINTR) FailHost(errno, HostStep::kRead);
  }
}

FailureNumber Channel::TryFlush() {
  size_t done = 0;
  const FailureNumber failure = WriteOut(fd_, buffer_.data(), end_, done);
  // What the host refused stays buffered.
  std::memmove(buffer_.data(), buffer_.data() + done, end_ - done);
  end_ -= done;
  return failure;
}

void Channel::Flush() {
  if (const FailureNumber failure = TryFlush(); failure != kNone) Fail(failure);
}

// Bytes that do not fit what is left of the buffer: the buffer goes out
// first, then bytes larger than the whole buffer go straight to the file.
void Channel::Spill(std::string_view bytes) {
  Flush();
  if (bytes.size() < buffer_.size()) {
    Write(bytes);
    return;
  }
  size_t done = 0;
  if (const FailureNumber failure = WriteOut(fd_, bytes.data(), bytes.size(), done);
      failure != kNone)
    Fail(failure);
}

void Channel::Attach(int fd, ChannelMode mode, const struct stat& info) {
  *this = Channel();
  fd_ = fd;
  mode_ = mode;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  if (mode == ChannelMode::kInput) buffer_.resize(kInputMargin + kInputBufferSize + kInputMargin);
  if (mode == ChannelMode::kOutput) buffer_.resize(kOutputBufferSize);
}

size_t Channel::ReadAt(char* into, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t got = pread(fd_, into + done, count - done, position_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) FailHost(errno, HostStep::kRead);
    if (got == 0) break;
    done += static_cast<size_t>(got);
    position_ += got;
  }
  return done;
}

void Channel::WriteAt(const char* from, size_t count) {
  if (const FailureNumber failure = TryWriteAt(from, count); failure != kNone) Fail(failure);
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
  return {info.st_size, static_cast<uint32_t>(info.st_mode & 07777), info.st_dev, info.st_ino};
}

int64_t Channel::Length() const {
  struct stat info;
  if (fstat(fd_, &info) != 0) FailHost(errno, HostStep::kOther);
  return info.st_size;
}

void Channel::Truncate(int64_t length) {
  if (ftruncate(fd_, length) != 0) FailHost(errno, HostStep::kWrite);
}

Channel& ChannelTable::operator[](int number) {
  if (number < 1 || number > kChannels) Fail(kBadFileNumber);
  return channels_[number];
}

bool ChannelTable::IsOpen(int number) const {
  return number >= 1 && number <= kChannels && channels_[number].mode_ != ChannelMode::kClosed;
}

Channel& ChannelTable::Free(int number) {
  Channel& channel = (*this)[number];
  if (channel.mode_ != ChannelMode::kClosed) Fail(kFileAlreadyOpen);
  return channel;
}

bool ChannelTable::OpenElsewhere(const struct stat& info) const {
  for (const Channel& channel : channels_)
    if (channel.mode_ != ChannelMode::kClosed && channel.device_ == info.st_dev &&
        channel.inode_ == info.st_ino)
      return true;
  return false;
}

void ChannelTable::OpenInput(int number, const std::string& dos_name) {
  Channel& channel = Free(number);
  const HostName host = ResolveOrFail(names_, dos_name, HostStep::kOpenInput);
  if (!host.exists) Fail(kFileNotFound);
  // O_NONBLOCK: a FIFO must be refused, not waited on.
  const int fd = open(host.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) FailHost(errno, HostStep::kOpenInput);
  const struct stat info = StatOrFail(fd, HostStep::kOpenInput);
  if (!S_ISREG(info.st_mode)) CloseAndFail(fd, kPathFileAccessError);
  if (WriteLockedElsewhere(fd)) CloseAndFail(fd, kPermissionDenied);
  if (OpenElsewhere(info)) CloseAndFail(fd, kFileAlreadyOpen);
  fcntl(fd, F_SETFL, 0);
  channel.Attach(fd, ChannelMode::kInput, info);
}

int ChannelTable::OpenOutput(int number, const std::string& dos_name) {
  Channel& channel = Free(number);
  const HostName host = ResolveOrFail(names_, dos_name, HostStep::kCreateWork);
  struct stat found;
  if (host.exists && lstat(host.path.c_str(), &found) == 0) {
    if (OpenElsewhere(found)) Fail(kFileAlreadyOpen);
    if (!S_ISREG(found.st_mode) || !OwnerMayWrite(found)) Fail(kPathFileAccessError);
  } else if (host.exists && errno != ENOENT) {
    FailHost(errno, HostStep::kCreateWork);
  }
  // Gone since the lookup (another run renamed it away): created anew below.
  const int fd = open(host.path.c_str(),
                      O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
  if (fd < 0) FailHost(errno == ELOOP ? EACCES : errno, HostStep::kCreateWork);
  const struct stat info = StatOrFail(fd, HostStep::kCreateWork);
  if (!S_ISREG(info.st_mode)) CloseAndFail(fd, kPathFileAccessError);
  const int lock = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (lock < 0) {
    const int error = errno;
    close(fd);
    FailHost(error, HostStep::kCreateWork);
  }
  const FailureNumber refused = LockWorkFile(lock, host.path, info);
  if (refused != kNone) {
    close(lock);
    CloseAndFail(fd, refused);
  }
  fcntl(fd, F_SETFL, 0);
  if (ftruncate(fd, 0) != 0 || fchmod(fd, 0600) != 0) {
    const int error = errno;
    close(lock);
    close(fd);
    FailHost(error, HostStep::kWrite);
  }
  channel.Attach(fd, ChannelMode::kOutput, info);
  return lock;
}

void ChannelTable::OpenBinary(int number, const std::string& dos_name) {
  Channel& channel = Free(number);
  const HostName host = ResolveOrFail(names_, dos_name, HostStep::kOther);
  struct stat info;
  int fd;
  bool created = false, writable = true;
  if (host.exists) {
    if (stat(host.path.c_str(), &info) != 0) FailHost(errno, HostStep::kOther);
    if (!S_ISREG(info.st_mode)) Fail(kPathFileAccessError);
    if (OpenElsewhere(info)) Fail(kFileAlreadyOpen);
    fd = OpenExistingBinary(host.path, info, writable);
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
  channel.Attach(fd, ChannelMode::kBinary, info);
  channel.created_ = created;
  channel.writable_ = writable;
}

FailureNumber ChannelTable::TryClose(int number) {
  Channel& channel = (*this)[number];
  if (channel.mode_ == ChannelMode::kClosed) return kNone;
  // The descriptor is closed even when the last write fails; that failure wins.
  FailureNumber failure = channel.mode_ == ChannelMode::kOutput ? channel.TryFlush() : kNone;
  const int fd = channel.fd_;
  channel = Channel();
  if (close(fd) != 0 && errno != EINTR && failure == kNone)
    failure = HostFailureNumber(errno, HostStep::kClose);
  return failure;
}

void ChannelTable::Close(int number) {
  if (const FailureNumber failure = TryClose(number); failure != kNone) Fail(failure);
}

// Every channel is closed; the first failure is raised after.
void ChannelTable::CloseAll() {
  FailureNumber first_failure = kNone;
  for (int number = 1; number <= kChannels; ++number) {
    const FailureNumber failure = TryClose(number);
    if (first_failure == kNone) first_failure = failure;
  }
  if (first_failure != kNone) Fail(first_failure);
}

void ChannelTable::CloseAllQuietly() noexcept {
  for (int number = 1; number <= kChannels; ++number) TryClose(number);
}

int RenameNoReplace(const std::string& from_path, const std::string& to_path) {
  if (renameat2(AT_FDCWD, from_path.c_str(), AT_FDCWD, to_path.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace rename: a new link fails on an
  // existing target, as the rename must.
  if (link(from_path.c_str(), to_path.c_str()) != 0) return errno;
  if (unlink(from_path.c_str()) != 0) {
    const int error = errno;
    unlink(to_path.c_str());
    return error;
  }
  return 0;
}

namespace {

// Errors of link(2) that mean the file system has no links at all.
bool NoLinksHere(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == EMLINK;
}

}  // namespace

Backup MakeBackup(DosNames& names, const std::string& input_dos, const std::string& backup_dos) {
  const HostName input = ResolveOrFail(names, input_dos, HostStep::kRename);
  if (!input.exists) Fail(kFileNotFound);
  const HostName backup = ResolveOrFail(names, backup_dos, HostStep::kRename);
  if (backup.exists) Fail(kFileAlreadyExists);
  if (link(input.path.c_str(), backup.path.c_str()) == 0) return {input.path, backup.path, true};
  if (!NoLinksHere(errno)) FailHost(errno, HostStep::kRename);
  const int error = RenameNoReplace(input.path, backup.path);
  if (error != 0) FailHost(error, HostStep::kRename);
  return {input.path, backup.path, false};
}

void PutInPlace(DosNames& names, const std::string& work_dos, const Backup& backup) {
  const HostName work = names.Resolve(work_dos);
  int error = work.error;
  if (error == 0 && !work.exists) error = ENOENT;
  // Over the input's own name when it is still there, which the backup link keeps.
  if (error == 0 && backup.linked && rename(work.path.c_str(), backup.input_path.c_str()) != 0)
    error = errno;
  if (error == 0 && !backup.linked) error = RenameNoReplace(work.path, backup.input_path);
  if (error == 0) return;
  if (backup.linked)
    unlink(backup.backup_path.c_str());
  else
    RenameNoReplace(backup.backup_path, backup.input_path);
  FailHost(error, HostStep::kRename);
}

void SetPermissions(int fd, uint32_t permissions) {
  if (fchmod(fd, static_cast<mode_t>(permissions)) != 0) FailHost(errno, HostStep::kClose);
}

void KillFile(DosNames& names, const std::string& dos_name) {
  const HostName host = ResolveOrFail(names, dos_name, HostStep::kOther);
  if (!host.exists) Fail(kFileNotFound);
  if (unlink(host.path.c_str()) != 0) FailHost(errno, HostStep::kOther);
}

}  // namespace platform
