// The channels' buffering, shared by every host: refills and read-ahead,
// write-behind, binary reads and writes that raise their refusal, the
// table's numbers and closing, and the deletion of a file.
#include "files/channels.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "files/channel_host.h"
#include "host/failure.h"
#include "host/host_error.h"
#include "host/write_all.h"
#include "names/directory.h"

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

// The failure of a write's refusal or short write (errno), or kNone.
FailureNumber WriteFailure(int error) {
  return error == 0 ? kNone : HostFailureNumber(error, HostStep::kWrite);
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
  if (read_whole_) return;
  if (in_flight_) {
    Settle();
    if (job_.error == 0) buffer_.swap(spare_);
  } else {
    job_.Read(fd_, buffer_.data() + kInputMargin, kInputBufferSize);
    IoWorker::Do(job_);
  }
  if (job_.error != 0) FailHost(job_.error, HostStep::kRead);
  end_ += job_.done;
  if (counted_) CountFill(job_.done);
  if (job_.done == kInputBufferSize && !read_whole_) ReadAhead();
}

// A read that ends before the bytes the file had at its open, or a file
// changed in place while it was read, is no end of its text. Once every
// byte is in, the file is looked at once: unchanged, it has no more, and is
// not read again. A file that grew, or lost its name, is read on as before:
// its bytes are whole, and the swap refuses the changed input.
void Channel::CountFill(size_t done) {
  read_total_ += static_cast<int64_t>(done);
  if (done != 0 && read_total_ != opened_.size) return;
  if (read_total_ < opened_.size || ChangedWhileRead()) Fail(kDeviceIoError);
  read_whole_ = read_total_ == opened_.size;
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
    size_t got = 0;
    compare_error_ = ReadFileAt(compared_fd_, compare_buffer_.data(), count,
                                sent_ + static_cast<int64_t>(at), got);
    if (compare_error_ != 0) break;
    if (got == 0 || std::memcmp(compare_buffer_.data(), bytes + at, got) != 0)
      differs_ = true;
    else
      at += got;
  }
  sent_ += static_cast<int64_t>(size);
}

bool Channel::MatchesCompared() {
  Flush();
  if (compare_error_ != 0) FailHost(compare_error_, HostStep::kRead);
  return !differs_ && LengthOf(compared_fd_) == sent_;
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

void Channel::Attach(int fd, ChannelMode mode, uint64_t device, uint64_t inode, IoWorker& worker) {
  Reset();
  worker_ = &worker;
  fd_ = fd;
  mode_ = mode;
  device_ = device;
  inode_ = inode;
  if (mode == ChannelMode::kInput) buffer_.resize(kInputMargin + kInputBufferSize + kInputMargin);
  if (mode == ChannelMode::kOutput) buffer_.resize(kOutputBufferSize);
}

bool ChannelTable::HasOpen(uint64_t device, uint64_t inode) const {
  for (const Channel& channel : channels_)
    if (channel.mode_ != ChannelMode::kClosed && channel.fd_ >= 0 && channel.device_ == device &&
        channel.inode_ == inode)
      return true;
  return false;
}

void ChannelTable::AttachOutput(int number, int fd, uint64_t device, uint64_t inode) {
  Channel& channel = Free(number);
  channel.Attach(fd, ChannelMode::kOutput, device, inode, output_worker_);
  channel.lent_ = true;
}

void ChannelTable::AttachComparison(int number, int compared_fd) {
  Channel& channel = Free(number);
  channel.Attach(-1, ChannelMode::kOutput, 0, 0, output_worker_);
  channel.CompareWith(compared_fd);
}

size_t Channel::ReadAt(char* into, size_t count) {
  size_t done = 0;
  if (const FailureNumber failure = TryReadAt(into, count, done); failure != kNone) Fail(failure);
  return done;
}

void Channel::WriteAt(const char* from, size_t count) {
  if (const FailureNumber failure = TryWriteAt(from, count); failure != kNone) Fail(failure);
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

void ChannelTable::OpenInput(int number, const std::string& dos_name) {
  const Directory directory(names_, dos_name);
  OpenInput(number, directory, SplitDosName(dos_name).component);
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

FailureNumber ChannelTable::TryClose(int number) {
  Channel& channel = (*this)[number];
  if (channel.mode_ == ChannelMode::kClosed) return kNone;
  // The descriptor is closed even when the last write fails; that failure wins.
  // A read ahead is waited for and left unseen.
  FailureNumber failure = channel.mode_ == ChannelMode::kOutput ? channel.TryFlush() : kNone;
  channel.Settle();
  const int fd = channel.lent_ ? -1 : channel.fd_;
  channel.Reset();
  if (fd >= 0) {
    const FailureNumber closing = CloseDescriptor(fd);
    if (failure == kNone) failure = closing;
  }
  return failure;
}

HostName ResolveOrFail(DosNames& names, const std::string& dos_name, HostStep step) {
  HostName host = names.Resolve(dos_name);
  if (host.error != 0) FailHost(host.error, step);
  return host;
}

void KillFile(DosNames& names, const std::string& dos_name) {
  const HostName host = ResolveOrFail(names, dos_name, HostStep::kOther);
  if (!host.exists) Fail(kFileNotFound);
  if (const int error = RemoveHostFile(host.path)) FailHost(error, HostStep::kOther);
}

}  // namespace platform
