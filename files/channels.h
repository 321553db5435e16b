// File channels: the program's one table of open files, by small numbers.
// Text input and output go through large buffers; binary channels read and
// write at their own position. Every refusal of the host raises the failure
// that the host error stands for.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "files/io_worker.h"
#include "files/line_copy.h"
#include "host/failure_number.h"
#include "names/dos_name.h"

namespace platform {

enum class ChannelMode { kClosed, kInput, kOutput, kBinary };

class Directory;

// What the host says of an open file: its size, its permission bits, the
// device and inode that tell it from every other file, and the time its
// bytes last changed.
struct FileStatus {
  int64_t size;
  uint32_t permissions;
  uint64_t device;
  uint64_t inode;
  timespec modified;
};

// Who owns a file, and its mode bits (set-ID and sticky too), on the
// device it is on, as a look at it found them.
struct FileOwnership {
  uint32_t owner;
  uint32_t group;
  uint32_t mode;
  uint64_t device;
};

// Returns whether info is of the file status describes.
bool SameFile(const FileStatus& status, const struct stat& info);
// Returns whether info is of that file, with the same size and time.
bool Unchanged(const FileStatus& status, const struct stat& info);
// Returns the owner, group, mode and device that info gives.
FileOwnership OwnershipOf(const struct stat& info);

class Channel {
 public:
  // Returns the text input's bytes buffered and not yet consumed; refills
  // when none are left. Empty at the end of the file. The view has at least 128
  // readable bytes of the buffer before and after it, of no set value. A
  // refill ends the last view: after a whole buffer the next one is read
  // ahead on the table's input helper thread, and a refusal of that read is thrown
  // by the refill that would have made it.
  std::string_view Peek() {
    if (begin_ == end_) Refill();
    return std::string_view(buffer_.data() + begin_, end_ - begin_);
  }
  void Consume(size_t count) { begin_ += count; }
  // Returns how many reads have filled the input buffer so far.
  uint64_t fills() const { return fills_; }

  // Writes text output to the buffer; a full buffer goes to the table's
  // helper thread to be written while the next one fills. A refused write is
  // thrown by the next write that needs the buffer out, or by the close, and
  // nothing after it is written.
  void Write(std::string_view bytes) {
    if (bytes.size() > buffer_.size() - end_)
      Spill(bytes);
    else {
      bytes.copy(buffer_.data() + end_, bytes.size());
      end_ += bytes.size();
    }
  }
  // Writes line, then its end (CR LF or LF, at most two bytes).
  void WriteLine(std::string_view line, std::string_view end) {
    if (line.size() + 2 > buffer_.size() - end_) {
      Write(line);
      Write(end);
      return;
    }
    char* to = buffer_.data() + end_;
    line.copy(to, line.size());
    end.copy(to + line.size(), end.size());
    end_ += line.size() + end.size();
  }

  // Writes the bytes [from, from + size), then the end_size bytes (0 to 2)
  // at end, a line's end. The copy goes in whole 64-byte pieces, so the 64
  // bytes after the last one must be readable (the margin of a text input's
  // buffer), and so must both bytes at end: one path for every length keeps
  // its branches predictable.
  void WriteFromInput(const char* from, size_t size, const char* end, size_t end_size) {
    if (size + kPieceSlack > buffer_.size() - end_) {
      Write(std::string_view(from, size));
      Write(std::string_view(end, end_size));
      return;
    }
    CopyLines(buffer_.data() + end_, from, size, end);
    end_ += size + end_size;
  }

  // Waits until the buffers handed to the helper thread are written; throws
  // the failure of a refused write.
  void AwaitWrites();
  // Writes out what is buffered and waits until it is written; throws the
  // failure of a refused write.
  void Flush();
  // Returns the bytes of text output written so far, sent or still buffered.
  int64_t written() const { return sent_ + static_cast<int64_t>(end_); }
  // Returns the host's errno of the first refused write, or 0.
  int write_error() const { return write_error_; }

  // From now on every byte of text output, as it goes out, is also compared
  // with the bytes of the open file fd from its start; fd stays open while
  // the channel is. Throws std::bad_alloc.
  void CompareWith(int fd);
  // Writes out what is buffered and returns whether every byte so far equals
  // the compared file's and the file has no more. Throws the failure of a
  // refused write, and the host's failure of a refused read or look.
  bool MatchesCompared();

  // Reads (or writes) count bytes in binary at the channel's position, which
  // moves on; ReadAt returns the bytes read, fewer at the end of the file.
  size_t ReadAt(char* into, size_t count);
  void WriteAt(const char* from, size_t count);
  // ReadAt that returns the failure of a refusal, or kNone, instead of
  // raising it; done counts the bytes read before it.
  FailureNumber TryReadAt(char* into, size_t count, size_t& done);
  // WriteAt that returns the failure of a refusal (kDiskFull when the disk
  // is full), or kNone, instead of raising it.
  FailureNumber TryWriteAt(const char* from, size_t count);
  // Moves a binary channel's position to `position` bytes from the start.
  void Seek(int64_t position) { position_ = position; }
  // Returns a binary channel's position: past the last byte read or written.
  int64_t position() const { return position_; }
  // Reserves room for the file's first `length` bytes without changing its
  // length or content. False when the file system has no room for them; a
  // file system that cannot reserve room answers true.
  bool Reserve(int64_t length);
  // Returns the size, permissions and identity of the open file, from one
  // question to the host; throws the host's failure.
  FileStatus Status() const;
  // Returns what the host said of a file opened by OpenInput when it was
  // opened, without asking again.
  const FileStatus& opened() const { return opened_; }
  // Returns the owner, group and mode of a file opened by OpenInput as the
  // last look found them: once it was read whole, else at its open.
  const FileOwnership& ownership() const { return ownership_; }
  // Returns the length of the open file; throws the host's failure.
  int64_t Length() const;
  // Cuts the open file to length; throws the host's failure.
  void Truncate(int64_t length);
  // Cuts the open file back to the size that status holds and gives it that
  // modification time again; throws the host's failure.
  void Restore(const FileStatus& status);

  int fd() const { return fd_; }
  bool created() const { return created_; }
  // Returns false for a binary channel that could be opened for reading only.
  bool writable() const { return writable_; }
  // Returns false for a binary channel that could be opened for writing only.
  bool readable() const { return readable_; }

 private:
  friend class ChannelTable;
  void Attach(int fd, ChannelMode mode, uint64_t device, uint64_t inode, IoWorker& worker);
  // Back to a closed channel; the buffer's memory stays for the next file,
  // so stripping many files allocates and clears it once.
  void Reset();
  void Refill();
  // Starts the read of the next piece of input into the spare buffer.
  void ReadAhead();
  // Counts the bytes a fill of a file opened by OpenInput got; at its end,
  // throws kDeviceIoError unless every byte the file had at its open was
  // read and the file was not changed in place meanwhile.
  void CountFill(size_t done);
  // Returns whether the open file, read to its end, lost bytes or was
  // changed in place (its change time moved, its size and links the same)
  // since its open; throws the host's failure of the look.
  bool ChangedWhileRead();
  void Spill(std::string_view bytes);
  // Notes a write's errno: the first refusal is the channel's failure.
  void NoteWrite(int error);
  // Writes the buffer out on this thread, when the channel has a file.
  void WriteHere();
  // Compares bytes going out with the compared file's next ones; notes a
  // difference or a refused read, and throws nothing.
  void Compare(const char* bytes, size_t size) noexcept;
  // Reads up to count bytes of the open file fd at offset into into, again
  // after a signal: 0 with got the bytes read (0 at the end of the file), or
  // the host's error of a refusal.
  static int ReadFileAt(int fd, char* into, size_t count, int64_t offset, size_t& got) noexcept;
  // Returns the length of the open file fd; throws the host's failure.
  static int64_t LengthOf(int fd);
  // Hands the buffer to the helper thread and goes on in the spare one, or
  // writes it out here when there is no helper thread; throws the failure
  // of a refused write.
  void WriteBehind();
  // Waits for the read or write in flight; returns the channel's write
  // failure, or kNone.
  FailureNumber Settle();
  // Writes the buffer out here, after the write in flight; returns the
  // failure, or kNone.
  FailureNumber TryFlush();
  // Makes the spare buffer as large as the buffer: false when there is no
  // memory for it.
  bool HaveSpare() noexcept;

  // Room a piece of WriteFromInput may need past its size.
  static constexpr size_t kPieceSlack = kLineCopySlack;

  ChannelMode mode_ = ChannelMode::kClosed;
  int fd_ = -1;
  uint64_t device_ = 0;
  uint64_t inode_ = 0;
  bool created_ = false;
  bool writable_ = true;
  bool readable_ = true;
  // The descriptor is another's, and stays open when the channel closes.
  bool lent_ = false;
  int64_t position_ = 0;
  std::vector<char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  uint64_t fills_ = 0;
  // A file opened by OpenInput: what it was at its open, how many bytes
  // were read of it, and whether they were all it had.
  bool counted_ = false;
  FileStatus opened_{};
  timespec opened_change_{};
  uint64_t opened_links_ = 0;
  FileOwnership ownership_{};
  int64_t read_total_ = 0;
  bool read_whole_ = false;
  // The buffer the helper thread reads into or writes from, and its job.
  IoWorker* worker_ = nullptr;
  std::vector<char> spare_;
  IoWorker::Job job_;
  bool in_flight_ = false;
  // The first refused write: nothing is written after it.
  FailureNumber failure_ = FailureNumber::kNone;
  int write_error_ = 0;
  // The bytes of text output handed out so far; the file the output is
  // compared with (-1: none) and what was found.
  int64_t sent_ = 0;
  int compared_fd_ = -1;
  bool differs_ = false;
  int compare_error_ = 0;
  std::vector<char> compare_buffer_;
};

class ChannelTable {
 public:
  static constexpr int kChannels = 16;

  // A table of closed channels, whose names are resolved through names.
  explicit ChannelTable(DosNames& names) : names_(names) {}
  // Closes every channel, writing buffers where it can, and ends the helper
  // thread.
  ~ChannelTable() { CloseAllQuietly(); }
  ChannelTable(const ChannelTable&) = delete;
  ChannelTable& operator=(const ChannelTable&) = delete;

  // Returns the names the channels are opened by.
  DosNames& names() { return names_; }

  // Opens a regular file for reading text: DOS component in directory, or a
  // whole DOS name. Throws kPathFileAccessError for a device, FIFO or
  // directory, and kPermissionDenied for a file that another process holds
  // write-locked.
  void OpenInput(int number, const Directory& directory, const std::string& dos_component);
  void OpenInput(int number, const std::string& dos_name);
  // Writes text to a descriptor of its own of the open regular file fd (the
  // work file); throws the host's failure.
  void AttachOutput(int number, int fd);
  // Writes text to the open regular file fd itself, whose identity is device
  // and inode (the work file, whose owner holds both): the channel never
  // closes fd, and must be closed before fd is.
  void AttachOutput(int number, int fd, uint64_t device, uint64_t inode);
  // Reads text from a descriptor of its own of standard input, whatever it
  // is (a pipe, a terminal, a file); throws the host's failure.
  void AttachStandardInput(int number);
  // Writes text to a descriptor of its own of standard output. When there is
  // none to be had (standard output closed), the channel's writes have
  // failed already: write_error() gives the errno and a write or Flush
  // throws.
  void AttachStandardOutput(int number);
  // Text output that goes to no file and is only compared with the open
  // file compared_fd (Channel::CompareWith). Throws std::bad_alloc.
  void AttachComparison(int number, int compared_fd);
  // Opens a file in binary mode: read and write, or write only, or read only;
  // created when missing, never emptied. Only a regular file: a directory,
  // FIFO or device throws kPathFileAccessError and is never waited on.
  void OpenBinary(int number, const std::string& dos_name);

  Channel& operator[](int number);
  bool IsOpen(int number) const;
  // Writes what is buffered and closes one channel, or all of them; throws
  // the first failure after every channel is closed.
  void Close(int number);
  void CloseAll();
  // Closes one channel, writing its buffer where it can, and throws nothing.
  void CloseQuietly(int number) noexcept { TryClose(number); }
  // Closes everything, writing buffers where it can, and throws nothing; for
  // the failure report.
  void CloseAllQuietly() noexcept;
  // Returns whether the file of this identity (device and inode, or volume
  // and file index) is open on a channel.
  bool HasOpen(uint64_t device, uint64_t inode) const;
  // Returns whether the file info describes is open on a channel.
  bool HasOpen(const struct stat& info) const {
    return HasOpen(static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino));
  }

 private:
  Channel& Free(int number);
  // Closes one channel, writing its buffer first; returns the failure, or kNone.
  FailureNumber TryClose(int number);
  // Closes the host's descriptor fd; returns the failure of a refusal, or kNone.
  static FailureNumber CloseDescriptor(int fd);
  DosNames& names_;
  // The text channels' reads, and their writes, each on a thread of its own
  // started when the first whole buffer moves (one file read or written in a
  // single piece starts none): the input is read ahead while the output
  // written so far goes out.
  IoWorker input_worker_;
  IoWorker output_worker_;
  Channel channels_[kChannels + 1];
};

// Closes every channel of a table, or only the channels given, in their
// order, when its scope is left by a raised failure, so that a failure
// leaves no file of the program open (or none the scope opened).
class ChannelsClosedOnFailure {
 public:
  explicit ChannelsClosedOnFailure(ChannelTable& channels)
      : channels_(channels), raised_before_(std::uncaught_exceptions()) {}
  template <size_t kGiven>
  ChannelsClosedOnFailure(ChannelTable& channels, const int (&numbers)[kGiven])
      : ChannelsClosedOnFailure(channels) {
    static_assert(kGiven > 0 && kGiven <= kMostGiven);
    for (const int number : numbers) numbers_[given_++] = number;
  }
  ~ChannelsClosedOnFailure() {
    if (std::uncaught_exceptions() <= raised_before_) return;
    if (given_ == 0) channels_.CloseAllQuietly();
    for (size_t i = 0; i < given_; ++i) channels_.CloseQuietly(numbers_[i]);
  }
  ChannelsClosedOnFailure(const ChannelsClosedOnFailure&) = delete;
  ChannelsClosedOnFailure& operator=(const ChannelsClosedOnFailure&) = delete;

 private:
  static constexpr size_t kMostGiven = 4;
  ChannelTable& channels_;
  int raised_before_;
  std::array<int, kMostGiven> numbers_{};
  size_t given_ = 0;  // 0: every channel
};

// Deletes a file; throws kFileNotFound when there is none of that name.
void KillFile(DosNames& names, const std::string& dos_name);

}  // namespace platform
