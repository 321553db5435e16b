// File channels: the program's one table of open files, by small numbers.
// A channel is a text input or a text output, through large buffers (see
// text_channels.h), or a file in binary mode read and written at its own
// position (binary_file.h). Every refusal of the host raises the failure
// that the host error stands for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "files/binary_file.h"
#include "files/channel_file.h"
#include "files/channel_number.h"
#include "files/file_status.h"
#include "files/io_worker.h"
#include "files/text_channels.h"
#include "host/failure_number.h"
#include "names/dos_name.h"

namespace platform {

class Directory;

// What a text input is opened for: to be replaced by its stripped text, or
// only to be read.
enum class InputUse { kToReplace, kToRead };

// The cause a directory's refusal as a text input gives.
inline constexpr const char* kDirectoryCause = "a directory";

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
  // whole DOS name, for use. Throws kPathFileAccessError for a device, FIFO
  // or directory (with kDirectoryCause), the host's failure of a refused
  // open with its text as the cause, and kPermissionDenied for a file that another process holds
  // write-locked (on Windows: open for writing, and for kToReplace also open
  // in a way that keeps it from being replaced).
  void OpenInput(ChannelNumber number, const Directory& directory, const std::string& dos_component,
                 InputUse use = InputUse::kToReplace);
  void OpenInput(ChannelNumber number, const std::string& dos_name,
                 InputUse use = InputUse::kToReplace);
  // Writes text to a descriptor of its own of the open regular file fd (the
  // work file); throws the host's failure.
  void AttachOutput(ChannelNumber number, int fd);
  // Writes text to the open regular file fd itself, whose identity is device
  // and inode (the work file, whose owner holds both): the channel never
  // closes fd, and must be closed before fd is.
  void AttachOutput(ChannelNumber number, int fd, uint64_t device, uint64_t inode);
  // Reads text from a descriptor of its own of standard input, whatever it
  // is (a pipe, a terminal, a file); throws the host's failure.
  void AttachStandardInput(ChannelNumber number);
  // Writes text to a descriptor of its own of standard output. When there is
  // none to be had (standard output closed), the channel's writes have
  // failed already: write_error() gives the errno and a write or Flush
  // throws.
  void AttachStandardOutput(ChannelNumber number);
  // Text output that goes to no file and is only compared with the open
  // file compared_fd (TextOutput::CompareWith). Throws std::bad_alloc.
  void AttachComparison(ChannelNumber number, int compared_fd);
  // Opens a file in binary mode: read and write, or write only, or read only;
  // created when missing, never emptied. Only a regular file: a directory,
  // FIFO or device throws kPathFileAccessError and is never waited on.
  void OpenBinary(ChannelNumber number, const std::string& dos_name);

  // Return the channel of that number as a text input, a text output or a
  // binary file: what it was opened as (a closed one to be opened so).
  // Throw kBadFileNumber for a number out of the table.
  TextInput& Input(ChannelNumber number) { return At(number).input; }
  TextOutput& Output(ChannelNumber number) { return At(number).output; }
  BinaryFile& Binary(ChannelNumber number) { return At(number).binary; }

  bool IsOpen(ChannelNumber number) const;
  // Writes what is buffered and closes one channel, or all of them; throws
  // the first failure after every channel is closed.
  void Close(ChannelNumber number);
  void CloseAll();
  // Closes one channel, writing its buffer where it can, and throws nothing.
  void CloseQuietly(ChannelNumber number) noexcept;
  // Closes everything, writing buffers where it can, and throws nothing; for
  // the failure report.
  void CloseAllQuietly() noexcept;
  // Returns whether the file of this identity (device and inode, or volume
  // and file index) is open on a channel.
  bool HasOpen(uint64_t device, uint64_t inode) const;

 private:
  enum class Mode { kClosed, kInput, kOutput, kBinary };
  // One channel: what it is open as, and the one of its three forms that
  // mode names. Each keeps its buffers while closed.
  struct Slot {
    Mode mode = Mode::kClosed;
    TextInput input;
    TextOutput output;
    BinaryFile binary;
    // The file of the form open.
    const ChannelFile& file() const;
  };

  // Returns the channel of number; throws kBadFileNumber for a number out
  // of the table.
  Slot& At(ChannelNumber number);
  // Returns a closed channel; throws kBadFileNumber, or kFileAlreadyOpen for
  // an open one.
  Slot& Free(ChannelNumber number);
  // Open a free channel as a text input, a text output or a binary file on
  // fd, whose identity is device and inode, and return that form.
  TextInput& OpenAsInput(Slot& slot, int fd, uint64_t device, uint64_t inode);
  TextOutput& OpenAsOutput(Slot& slot, int fd, uint64_t device, uint64_t inode);
  BinaryFile& OpenAsBinary(Slot& slot, int fd, uint64_t device, uint64_t inode);
  // Closes one channel, writing its buffer first; returns the failure, or kNone.
  FailureNumber TryClose(Slot& slot);
  // Closes the host's descriptor fd; returns the failure of a refusal, or kNone.
  static FailureNumber CloseDescriptor(int fd);
  DosNames& names_;
  // The text channels' reads, and their writes, each on a thread of its own
  // started when the first whole buffer moves (one file read or written in a
  // single piece starts none): the input is read ahead while the output
  // written so far goes out.
  IoWorker input_worker_;
  IoWorker output_worker_;
  std::array<Slot, kChannels> slots_;
};

// Closes every channel of a table, or only the channels given, in their
// order, when its scope is left by a raised failure, so that a failure
// leaves no file of the program open (or none the scope opened).
class ChannelsClosedOnFailure {
 public:
  explicit ChannelsClosedOnFailure(ChannelTable& channels)
      : channels_(channels), raised_before_(std::uncaught_exceptions()) {}
  template <size_t kGiven>
  ChannelsClosedOnFailure(ChannelTable& channels, const ChannelNumber (&numbers)[kGiven])
      : ChannelsClosedOnFailure(channels) {
    static_assert(kGiven > 0 && kGiven <= kMostGiven);
    for (const ChannelNumber number : numbers) numbers_[given_++] = number;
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
  std::array<ChannelNumber, kMostGiven> numbers_{};
  size_t given_ = 0;  // 0: every channel
};

// Deletes a file; throws kFileNotFound when there is none of that name.
void KillFile(DosNames& names, const std::string& dos_name);

}  // namespace platform
