// The host file behind an open channel, whatever the channel does with it:
// its descriptor, the identity that tells it from every other file, and
// what the host says of it now.
#pragma once

#include <cstdint>

#include "files/file_status.h"

namespace platform {

class ChannelFile {
 public:
  int fd() const { return fd_; }
  // Returns the size, permissions and identity of the open file, from one
  // question to the host; throws the host's failure.
  FileStatus Status() const;
  // Returns the length of the open file; throws the host's failure.
  int64_t Length() const;

 protected:
  friend class ChannelTable;
  // Takes fd, whose identity is device and inode, as the channel's file.
  void Open(int fd, uint64_t device, uint64_t inode) {
    fd_ = fd;
    device_ = device;
    inode_ = inode;
  }

  int fd_ = -1;
  uint64_t device_ = 0;
  uint64_t inode_ = 0;
  // The descriptor is another's, and stays open when the channel closes.
  bool lent_ = false;
};

}  // namespace platform
