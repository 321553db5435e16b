#include "platform/channels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "platform/directory.h"
#include "platform/dos_name.h"
#include "platform/failure.h"
#include "platform/host_error.h"
#include "platform/write_all.h"

namespace platform {
namespace {

// Pieces of a quarter MiB: the input and its classes stay in the
// processor's cache, and the helper thread is handed a piece to read or write
// only every hundred microseconds or so.
constexpr size_t kInputBufferSize = 256 * 1024;
// Readable bytes around the buffered input, for scans that load whole
// vectors across its edges.
constexpr size_t kInputMargin = 128;
constexpr size_t kOutputBufferSize = 256 * 1024;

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

// The failure of a write's refusal or short write (errno), or kNone.
FailureNumber WriteFailure(int error) {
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

bool Channel::HaveSpare() noexcept {
  try {
    spare_.resize(buffer_.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The piece read ahead, when there is one, is the next; else it is read
// here. A whole piece means more may follow: the next is read ahead.
void Channel::Refill() {
  begin_ = end_ = kInputMargin;
  ++fills_;
  if (in_flight_) {
    Settle();
    if (job_.error == 0) buffer_.swap(spare_);
  } else {
    job_.Read(fd_, buffer_.data() + kInputMargin, kInputBufferSize);
    IoWorker::Do(job_);
  }
  if (job_.error != 0) FailHost(job_.error, HostStep::kRead);
  end_ += job_.done;
  if (job_.done == kInputBufferSize) ReadAhead();
}

void Channel::ReadAhead() {
  if (worker_ == nullptr || !HaveSpare()) return;
  job_.Read(fd_, spare_.data() + kInputMargin, kInputBufferSize);
  in_flight_ = worker_->Submit(job_);
}

FailureNumber Channel::Settle() {
  if (!in_flight_) return failure_;
  worker_->Wait(job_);
  in_flight_ = false;
  if (job_.write) NoteWrite(job_.error);
  return failure_;
}

void Channel::AwaitWrites() {
  if (Settle() != kNone) Fail(failure_);
}

void Channel::NoteWrite(int error) {
  if (failure_ != kNone || error == 0) return;
  failure_ = WriteFailure(error);
  write_error_ = error;
}

FailureNumber Channel::TryFlush() {
  if (Settle() != kNone || end_ == 0) return failure_;
  Compare(buffer_.data(), end_);
  WriteHere();
  return failure_;
}

void Channel::Flush() {
  if (TryFlush() != kNone) Fail(failure_);
}

void Channel::WriteHere() {
  if (fd_ >= 0) {
    job_.Write(fd_, buffer_.data(), end_);
    IoWorker::Do(job_);
    NoteWrite(job_.error);
  }
  end_ = 0;
}

void Channel::WriteBehind() {
  AwaitWrites();
  if (end_ == 0) return;
  Compare(buffer_.data(), end_);
  if (fd_ >= 0 && worker_ != nullptr && HaveSpare()) {
    job_.Write(fd_, buffer_.data(), end_);
    if (worker_->Submit(job_)) {
      in_flight_ = true;
      buffer_.swap(spare_);
      end_ = 0;
      return;
    }
  }
  WriteHere();
  if (failure_ != kNone) Fail(failure_);
}

void Channel::CompareWith(int fd) {
  compare_buffer_.resize(kOutputBufferSize);
  compared_fd_ = fd;
}

// Once a difference or a refused read is found, the rest is only counted.
void Channel::Compare(const char* bytes, size_t size) noexcept {
  for (size_t at = 0; compared_fd_ >= 0 && !differs_ && compare_error_ == 0 && at < size;) {
    const size_t count = std::min(size - at, compare_buffer_.size());
    const ssize_t got =
        pread(compared_fd_, compare_buffer_.data(), count, sent_ + static_cast<int64_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0)
      compare_error_ = errno;
    else if (got == 0 ||
             std::memcmp(compare_buffer_.data(), bytes + at, static_cast<size_t>(got)) != 0)
      differs_ = true;
    else
      at += static_cast<size_t>(got);
  }
  sent_ += static_cast<int64_t>(size);
}

bool Channel::MatchesCompared() {
  Flush();
  if (compare_error_ != 0) FailHost(compare_error_, HostStep::kRead);
  if (differs_) return false;
  struct stat info;
  if (fstat(compared_fd_, &info) != 0) FailHost(errno, HostStep::kRead);
  return info.st_size == sent_;
}

// Bytes that do not fit what is left of the buffer: the buffer goes out
// first, then bytes larger than the whole buffer go straight to the file.
void Channel::Spill(std::string_view bytes) {
  WriteBehind();
  if (bytes.size() < buffer_.size()) {
    Write(bytes);
    return;
  }
  AwaitWrites();
  Compare(bytes.data(), bytes.size());
  if (fd_ < 0) return;
  size_t done = 0;
  NoteWrite(WriteAll(fd_, bytes.data(), bytes.size(), done));
  if (failure_ != kNone) Fail(failure_);
}

// Only a channel without a read or write in flight is reset.
void Channel::Reset() {
  std::vector<char> buffer = std::move(buffer_), spare = std::move(spare_),
                    compare = std::move(compare_buffer_);
  *this = Channel();
  buffer_ = std::move(buffer);
  spare_ = std::move(spare);
  compare_buffer_ = std::move(compare);
}

void Channel::Attach(int fd, ChannelMode mode, const struct stat& info, IoWorker& worker) {
  Reset();
  worker_ = &worker;
  fd_ = fd;
  mode_ = mode;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  if (mode == ChannelMode::kInput) buffer_.resize(kInputMargin + kInputBufferSize + kInputMargin);
  if (mode == ChannelMode::kOutput) buffer_.resize(kOutputBufferSize);
}

size_t Channel::ReadAt(char* into, size_t count) {
  size_t done = 0;
  if (const FailureNumber failure = TryReadAt(into, count, done); failure != kNone) Fail(failure);
  return done;
}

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

bool ChannelTable::HasOpen(const struct stat& info) const {
  for (const Channel& channel : channels_)
    if (channel.mode_ != ChannelMode::kClosed && channel.fd_ >= 0 &&
        channel.device_ == info.st_dev && channel.inode_ == info.st_ino)
      return true;
  return false;
}

void ChannelTable::OpenInput(int number, const std::string& dos_name) {
  const Directory directory(names_, dos_name);
  OpenInput(number, directory, SplitDosName(dos_name).component);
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
  channel.Attach(fd, ChannelMode::kInput, info, worker_);
}

void ChannelTable::AttachOutput(int number, int fd) {
  Channel& channel = Free(number);
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) FailHost(errno, HostStep::kCreateWork);
  const struct stat info = StatOrFail(copy, HostStep::kCreateWork);
  channel.Attach(copy, ChannelMode::kOutput, info, worker_);
}

void ChannelTable::AttachStandardInput(int number) {
  Channel& channel = Free(number);
  const int copy = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) FailHost(errno, HostStep::kOpenInput);
  const struct stat info = StatOrFail(copy, HostStep::kOpenInput);
  channel.Attach(copy, ChannelMode::kInput, info, worker_);
}

void ChannelTable::AttachStandardOutput(int number) {
  Channel& channel = Free(number);
  struct stat info;
  const int copy = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (copy < 0 || fstat(copy, &info) != 0) {
    const int error = errno;
    if (copy >= 0) close(copy);
    channel.Attach(-1, ChannelMode::kOutput, {}, worker_);
    channel.NoteWrite(error);
    return;
  }
  channel.Attach(copy, ChannelMode::kOutput, info, worker_);
}

void ChannelTable::AttachComparison(int number, int compared_fd) {
  Channel& channel = Free(number);
  channel.Attach(-1, ChannelMode::kOutput, {}, worker_);
  channel.CompareWith(compared_fd);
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
  channel.Attach(fd, ChannelMode::kBinary, info, worker_);
  channel.created_ = created;
  channel.writable_ = writable;
  channel.readable_ = readable;
}

FailureNumber ChannelTable::TryClose(int number) {
  Channel& channel = (*this)[number];
  if (channel.mode_ == ChannelMode::kClosed) return kNone;
  // The descriptor is closed even when the last write fails; that failure wins.
  // A read ahead is waited for and left unseen.
  FailureNumber failure = channel.mode_ == ChannelMode::kOutput ? channel.TryFlush() : kNone;
  channel.Settle();
  const int fd = channel.fd_;
  channel.Reset();
  if (fd >= 0 && close(fd) != 0 && errno != EINTR && failure == kNone)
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

void KillFile(DosNames& names, const std::string& dos_name) {
  const HostName host = ResolveOrFail(names, dos_name, HostStep::kOther);
  if (!host.exists) Fail(kFileNotFound);
  if (unlink(host.path.c_str()) != 0) FailHost(errno, HostStep::kOther);
}

}  // namespace platform
