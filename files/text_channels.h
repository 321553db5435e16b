// The text channels: a text input read through large buffers, the next one
// read ahead on a helper thread, and a text output written through large
// buffers, the last one written behind on another, whose bytes can also be
// compared with a file's as they go. Every refusal of the host raises the
// failure that the host error stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "files/channel_file.h"
#include "files/file_status.h"
#include "files/io_worker.h"
#include "files/line_copy.h"
#include "files/raw_buffer.h"
#include "host/failure_number.h"

namespace platform {

class TextInput : public ChannelFile {
 public:
  // Returns the bytes buffered and not yet consumed; refills when none are
  // left. Empty at the end of the file. The view has at least 128 readable
  // bytes of the buffer before and after it, of no set value. A refill ends
  // the last view: after a whole buffer the next one is read ahead on the
  // table's input helper thread, and a refusal of that read is thrown by the
  // refill that would have made it.
  std::string_view Peek() {
    if (begin_ == end_) Refill();
    return std::string_view(buffer_.data() + begin_, end_ - begin_);
  }
  void Consume(size_t count) { begin_ += count; }
  // Returns how many reads have filled the buffer so far.
  uint64_t fills() const { return fills_; }
  // Returns the line ends (LF, CR LF, a lone CR) in the first offset bytes
  // of a file opened by OpenInput, read again from the file; -1 for another
  // input or a refused read. For a failure's cause, so that the reading
  // itself counts nothing.
  int64_t LineEndsBefore(int64_t offset) const;

  // Returns what the host said of a file opened by OpenInput when it was
  // opened, without asking again.
  const FileStatus& opened() const { return opened_; }
  // Returns the owner, group and mode of a file opened by OpenInput as the
  // last look found them: once it was read whole, else at its open.
  const FileOwnership& ownership() const { return ownership_; }

 private:
  friend class ChannelTable;
  void Attach(int fd, uint64_t device, uint64_t inode, IoWorker& worker);
  // Back to a closed channel; the buffer's memory stays for the next file,
  // so reading many files allocates and clears it once. Only a channel
  // without a read in flight is reset.
  void Reset();
  void Refill();
  // Starts the read of the next piece of input into the spare buffer.
  void ReadAhead();
  // Waits for the read in flight, whose bytes are then left unseen.
  void Settle();
  // Counts the bytes a fill of a file opened by OpenInput got; at its end,
  // throws kDeviceIoError unless every byte the file had at its open was
  // read and the file was not changed in place meanwhile.
  void CountFill(size_t done);
  // Returns whether the open file, read to its end, lost bytes or was
  // changed in place (its change time moved, its size and links the same)
  // since its open; throws the host's failure of the look.
  bool ChangedWhileRead();
  // Makes the spare buffer as large as the buffer: false when there is no
  // memory for it.
  bool HaveSpare() noexcept;

  RawBuffer<char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  uint64_t fills_ = 0;
  // A file opened by OpenInput: what it was at its open, how many bytes
  // were read of it, and whether they were all it had.
  bool counted_ = false;
  FileStatus opened_{};
  FileTime opened_change_{};
  uint64_t opened_links_ = 0;
  FileOwnership ownership_{};
  int64_t read_total_ = 0;
  bool read_whole_ = false;
  // The buffer the helper thread reads into, and its job.
  IoWorker* worker_ = nullptr;
  RawBuffer<char> spare_;
  IoWorker::Job job_;
  bool in_flight_ = false;
};

class TextOutput : public ChannelFile {
 public:
  // Writes bytes to the buffer; a full buffer goes to the table's helper
  // thread to be written while the next one fills. A refused write is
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

  // The free room of the buffer, for a writer that copies into it itself:
  // bytes [Cursor(), Limit()) may be written, and SetCursor then takes the
  // new end. No other write may come between.
  char* Cursor() { return buffer_.data() + end_; }
  char* Limit() { return buffer_.data() + buffer_.size(); }
  void SetCursor(char* at) { end_ = static_cast<size_t>(at - buffer_.data()); }

  // Waits until the buffers handed to the helper thread are written; throws
  // the failure of a refused write.
  void AwaitWrites();
  // Writes out what is buffered and waits until it is written; throws the
  // failure of a refused write.
  void Flush();
  // Returns the bytes written so far, sent or still buffered.
  int64_t written() const { return sent_ + static_cast<int64_t>(end_); }
  // Returns the host's errno of the first refused write, or 0.
  int write_error() const { return write_error_; }

  // From now on every byte, as it goes out, is also compared with the bytes
  // of the open file fd from its start; fd stays open while the channel is.
  // Throws std::bad_alloc.
  void CompareWith(int fd);
  // Writes out what is buffered and returns whether every byte so far equals
  // the compared file's and the file has no more. Throws the failure of a
  // refused write, and the host's failure of a refused read or look.
  bool MatchesCompared();

 private:
  friend class ChannelTable;
  void Attach(int fd, uint64_t device, uint64_t inode, IoWorker& worker);
  // Back to a closed channel; the buffers' memory stays for the next file.
  // Only a channel without a write in flight is reset.
  void Reset();
  void Spill(std::string_view bytes);
  // Notes a write's errno: the first refusal is the channel's failure.
  void NoteWrite(int error);
  // Writes the buffer out on this thread, when the channel has a file.
  void WriteHere();
  // Compares bytes going out with the compared file's next ones; notes a
  // difference or a refused read, and throws nothing.
  void Compare(const char* bytes, size_t size) noexcept;
  // Hands the buffer to the helper thread and goes on in the spare one, or
  // writes it out here when there is no helper thread; throws the failure
  // of a refused write.
  void WriteBehind();
  // Waits for the write in flight; returns the channel's write failure, or
  // kNone.
  FailureNumber Settle();
  // Writes the buffer out here, after the write in flight; returns the
  // failure, or kNone.
  FailureNumber TryFlush();
  // Makes the spare buffer as large as the buffer: false when there is no
  // memory for it.
  bool HaveSpare() noexcept;

  // Room a piece of WriteFromInput may need past its size.
  static constexpr size_t kPieceSlack = kLineCopySlack;

  RawBuffer<char> buffer_;
  size_t end_ = 0;
  // The buffer the helper thread writes from, and its job.
  IoWorker* worker_ = nullptr;
  RawBuffer<char> spare_;
  IoWorker::Job job_;
  bool in_flight_ = false;
  // The first refused write: nothing is written after it.
  FailureNumber failure_ = FailureNumber::kNone;
  int write_error_ = 0;
  // The bytes handed out so far; the file the output is compared with (-1:
  // none) and what was found.
  int64_t sent_ = 0;
  int compared_fd_ = -1;
  bool differs_ = false;
  int compare_error_ = 0;
  std::vector<char> compare_buffer_;
};

}  // namespace platform
