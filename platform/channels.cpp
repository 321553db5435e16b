// The channels' buffering, shared by every host: refills and read-ahead,
// write-behind, and the table's numbers and closing.
#include "platform/channels.h"

#include <new>
#include <utility>

#include "platform/directory.h"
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
  if (job_.write && failure_ == kNone) failure_ = WriteFailure(job_.error);
  return failure_;
}

void Channel::AwaitWrites() {
  if (Settle() != kNone) Fail(failure_);
}

FailureNumber Channel::TryFlush() {
  if (Settle() != kNone || end_ == 0) return failure_;
  job_.Write(fd_, buffer_.data(), end_);
  IoWorker::Do(job_);
  end_ = 0;
  failure_ = WriteFailure(job_.error);
  return failure_;
}

void Channel::WriteBehind() {
  AwaitWrites();
  if (end_ == 0) return;
  if (worker_ != nullptr && HaveSpare()) {
    job_.Write(fd_, buffer_.data(), end_);
    if (worker_->Submit(job_)) {
      in_flight_ = true;
      buffer_.swap(spare_);
      end_ = 0;
      return;
    }
  }
  if (TryFlush() != kNone) Fail(failure_);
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
  size_t done = 0;
  failure_ = WriteFailure(WriteAll(fd_, bytes.data(), bytes.size(), done));
  if (failure_ != kNone) Fail(failure_);
}

// Only a channel without a read or write in flight is reset.
void Channel::Reset() {
  std::vector<char> buffer = std::move(buffer_), spare = std::move(spare_);
  *this = Channel();
  buffer_ = std::move(buffer);
  spare_ = std::move(spare);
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
    if (channel.mode_ != ChannelMode::kClosed && channel.device_ == device &&
        channel.inode_ == inode)
      return true;
  return false;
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

}  // namespace platform
