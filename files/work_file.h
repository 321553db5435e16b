// The work file of one run: created new in the input's directory, private
// and locked while the run writes it, and removed again by every ending of
// the run that does not put it in place, every ending signal included.
#pragma once

#include <cstdint>
#include <string>

#include "files/file_status.h"
#include "names/directory.h"

namespace platform {

class ChannelTable;

// Refuses, as WorkFile's constructor does, an entry that DOS name already
// names in directory, without making anything, so that a run refuses it
// before it reads its input: throws that failure, else returns the host
// name a new work file gets.
std::string RefuseExistingWorkFile(const ChannelTable& channels, const Directory& directory,
                                   const std::string& dos_name);

class WorkFile {
 public:
  // Creates DOS name in directory as a new file: exclusively, no link
  // followed, mode 0600, locked against other runs before it has a name. An
  // existing entry of that name is never opened for writing: it is
  // kFileAlreadyOpen when it is a file open on one of channels (the input
  // itself), kPermissionDenied when a live run holds it, kFileAlreadyExists
  // otherwise. Other refusals raise the host's failure. host_name, when
  // given, is the name RefuseExistingWorkFile just gave: the first attempt
  // takes it without looking again (a name taken meanwhile is looked at).
  WorkFile(const ChannelTable& channels, const Directory& directory, const std::string& dos_name,
           const std::string& host_name = "");
  // Removes the file unless it was kept.
  ~WorkFile();
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  // A descriptor of the file of its own, open for writing.
  int fd() const { return fd_; }
  // The file's host name in the directory.
  const std::string& name() const { return name_; }
  // Whether the name still names this file; throws the host's failure when
  // the name cannot be looked at.
  bool Named() const;
  // Returns whether this identity (device and inode, or volume and file
  // index) is this file's.
  bool IsFile(uint64_t device, uint64_t inode) const {
    return device == device_ && inode == inode_;
  }
  // The file's identity.
  uint64_t device() const { return device_; }
  uint64_t inode() const { return inode_; }
  // The file's owner, group, mode and device when it was made.
  const FileOwnership& ownership() const { return ownership_; }
  // The file is the result now: it stays when this object ends.
  void Keep() noexcept;
  // The file now has host name in the directory (the swap moved it), which
  // the removal at the end and on signals looks at.
  void Renamed(const std::string& name);
  // Ends the run's own hold on the file, for a host that renames a file
  // only once no one holds it open; it is still removed when this object
  // ends unless kept.
  void Release() noexcept;

 private:
  // Creates the file under host name in directory, which becomes name_: 0,
  // or the host error of the refusal.
  int Create(const Directory& directory, const std::string& name);
  int CreateNamed();
  // Takes fd as this run's file: locked, identified, known to the signal
  // cleanup. 0, or the errno of the refusal (fd is then closed).
  int Adopt(int fd);

  int directory_fd_;
  std::string name_;
  std::string path_;  // the directory's host path joined with name_, where the host names by path
  int fd_ = -1;
  uint64_t device_ = 0;
  uint64_t inode_ = 0;
  FileOwnership ownership_{};
  bool kept_ = false;
};

}  // namespace platform
