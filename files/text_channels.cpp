// The text channels' buffering, shared by every host: refills and
// read-ahead, write-behind, and the comparison of the bytes going out.
#include "files/text_channels.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "files/channel_host.h"
#include "host/failure.h"
#include "host/host_error.h"
#include "host/write_all.h"

namespace platform {
namespace {

// Pieces of half a MiB: the input and its classes stay in the processor's
// cache, and the helper thread, which sleeps between pieces, is woken only
// every two hundred microseconds or so, so that its wake-up is rarely waited
// for (a quarter MiB measured 10 % slower).
constexpr size_t kInputBufferSize = 512 * 1024;
// Readable bytes around the buffered input, for scans that load whole
// vectors across its edges.
constexpr size_t kInputMargin = 128;
constexpr size_t kOutputBufferSize = 512 * 1024;

using enum FailureNumber;

// The failure of a write's refusal or short write (errno), or kNone.
FailureNumber WriteFailure(int error) {
  return error == 0 ? kNone : HostFailureNumber(error, HostStep::kWrite);
}

// Makes spare as large as buffer: false when there is no memory for it.
bool SpareLike(RawBuffer<char>& spare, const RawBuffer<char>& buffer) noexcept {
  try {
    spare.resize(buffer.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

bool TextInput::HaveSpare() noexcept {
  return SpareLike(spare_, buffer_);
}

// The piece read ahead, when there is one, is the next; else it is read
// here. A whole piece means more may follow: the next is read ahead.
void TextInput::Refill() {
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
void TextInput::CountFill(size_t done) {
  read_total_ += static_cast<int64_t>(done);
  if (done != 0 && read_total_ != opened_.size) return;
  if (read_total_ < opened_.size || ChangedWhileRead()) Fail(kDeviceIoError);
  read_whole_ = read_total_ == opened_.size;
}

void TextInput::ReadAhead() {
  if (worker_ == nullptr || !HaveSpare()) return;
  job_.Read(fd_, spare_.data() + kInputMargin, kInputBufferSize);
  in_flight_ = worker_->Submit(job_);
}

void TextInput::Settle() {
  if (!in_flight_) return;
  worker_->Wait(job_);
  in_flight_ = false;
}

void TextInput::Reset() {
  RawBuffer<char> buffer = std::move(buffer_), spare = std::move(spare_);
  *this = TextInput();
  buffer_ = std::move(buffer);
  spare_ = std::move(spare);
}

void TextInput::Attach(int fd, uint64_t device, uint64_t inode, IoWorker& worker) {
  Reset();
  Open(fd, device, inode);
  worker_ = &worker;
  buffer_.resize(kInputMargin + kInputBufferSize + kInputMargin);
}

int64_t TextInput::LineEndsBefore(int64_t offset) const {
  if (!counted_ || fd_ < 0) return -1;
  std::vector<char> chunk(std::min<int64_t>(offset, kInputBufferSize) + 1);
  int64_t ends = 0;
  bool after_return = false;  // the byte before was a CR
  for (int64_t at = 0; at < offset;) {
    const size_t count = static_cast<size_t>(std::min<int64_t>(offset - at, chunk.size()));
    size_t got = 0;
    if (ReadFileAt(fd_, chunk.data(), count, at, got) != 0 || got == 0) return -1;
    for (size_t i = 0; i < got; ++i) {
      const char c = chunk[i];
      ends += c == '\r' || (c == '\n' && !after_return);
      after_return = c == '\r';
    }
    at += static_cast<int64_t>(got);
  }
  return ends;
}

bool TextOutput::HaveSpare() noexcept {
  return SpareLike(spare_, buffer_);
}

FailureNumber TextOutput::Settle() {
  if (!in_flight_) return failure_;
  worker_->Wait(job_);
  in_flight_ = false;
  NoteWrite(job_.error);
  return failure_;
}

void TextOutput::AwaitWrites() {
  if (Settle() != kNone) Fail(failure_);
}

void TextOutput::NoteWrite(int error) {
  if (failure_ != kNone || error == 0) return;
  failure_ = WriteFailure(error);
  write_error_ = error;
}

FailureNumber TextOutput::TryFlush() {
  if (Settle() != kNone || end_ == 0) return failure_;
  Compare(buffer_.data(), end_);
  WriteHere();
  return failure_;
}

void TextOutput::Flush() {
  if (TryFlush() != kNone) Fail(failure_);
}

void TextOutput::WriteHere() {
  if (fd_ >= 0) {
    job_.Write(fd_, buffer_.data(), end_);
    IoWorker::Do(job_);
    NoteWrite(job_.error);
  }
  end_ = 0;
}

void TextOutput::WriteBehind() {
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

void TextOutput::CompareWith(int fd) {
  compare_buffer_.resize(kOutputBufferSize);
  compared_fd_ = fd;
}

// Once a difference or a refused read is found, the rest is only counted.
void TextOutput::Compare(const char* bytes, size_t size) noexcept {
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

bool TextOutput::MatchesCompared() {
  Flush();
  if (compare_error_ != 0) FailHost(compare_error_, HostStep::kRead);
  return !differs_ && LengthOf(compared_fd_, HostStep::kRead) == sent_;
}

// Bytes that do not fit what is left of the buffer: the buffer goes out
// first, then bytes larger than the whole buffer go straight to the file.
void TextOutput::Spill(std::string_view bytes) {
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

void TextOutput::Reset() {
  RawBuffer<char> buffer = std::move(buffer_), spare = std::move(spare_);
  std::vector<char> compare = std::move(compare_buffer_);
  *this = TextOutput();
  buffer_ = std::move(buffer);
  spare_ = std::move(spare);
  compare_buffer_ = std::move(compare);
}

void TextOutput::Attach(int fd, uint64_t device, uint64_t inode, IoWorker& worker) {
  Reset();
  Open(fd, device, inode);
  worker_ = &worker;
  buffer_.resize(kOutputBufferSize);
}

}  // namespace platform
