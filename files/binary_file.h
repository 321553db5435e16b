// A file open in binary mode on a channel: read and written at a position of
// its own, which each read and write moves on, with no buffer between.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/channel_file.h"
#include "files/file_status.h"
#include "host/failure_number.h"

namespace platform {

class BinaryFile : public ChannelFile {
 public:
  // Reads count bytes at the position into into: returns the failure of a
  // refusal, or kNone; done counts the bytes read, fewer at the end of the
  // file.
  FailureNumber TryReadAt(char* into, size_t count, size_t& done);
  // Writes count bytes from from at the position: returns the failure of a
  // refusal (kDiskFull when the disk is full), or kNone.
  FailureNumber TryWriteAt(const char* from, size_t count);
  // Moves the position to `position` bytes from the start.
  void Seek(int64_t position) { position_ = position; }
  // Returns the position: past the last byte read or written.
  int64_t position() const { return position_; }
  // Reserves room for the file's first `length` bytes without changing its
  // length or content. False when the file system has no room for them; a
  // file system that cannot reserve room answers true.
  bool Reserve(int64_t length);
  // Cuts the file to length; throws the host's failure.
  void Truncate(int64_t length);
  // Cuts the file back to the size that status holds and gives it that
  // modification time again; throws the host's failure.
  void Restore(const FileStatus& status);

  // Returns whether the open made the file.
  bool created() const { return created_; }
  // Returns false for a file that could be opened for reading only.
  bool writable() const { return writable_; }
  // Returns false for a file that could be opened for writing only.
  bool readable() const { return readable_; }

 private:
  friend class ChannelTable;

  int64_t position_ = 0;
  bool created_ = false;
  bool writable_ = true;
  bool readable_ = true;
};

}  // namespace platform
