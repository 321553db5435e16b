#include "names/directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

Directory::Directory(DosNames& names, const std::string& dos_name) : names_(names) {
  const std::string directory = SplitDosName(dos_name).directory;
  const bool drive_only = directory.empty() || directory.back() == ':';
  // A drive alone still has to be known; the directory is then the current one.
  const HostName host = names_.Resolve(drive_only ? directory + "." : directory);
  if (host.error != 0) FailHost(host.error, HostStep::kOpenInput);
  path_ = drive_only ? "" : host.path;
  if (TakeKept()) return;
  const char* opened = path_.empty() ? "." : path_.c_str();
  fd_ = open(opened, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory that may be searched but not listed still holds exact names.
  if (fd_ < 0 && errno == EACCES) fd_ = open(opened, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) FailHost(errno == ENOENT ? ENOTDIR : errno, HostStep::kOpenInput);
}

// The current directory stays the run's own, so its descriptor still names
// it; a directory by path is kept only while the path leads to it.
bool Directory::TakeKept() {
  const KeptDirectory kept = names_.TakeDirectory(path_);
  if (kept.fd < 0) return false;
  struct stat now;
  if (path_.empty() ||
      (stat(path_.c_str(), &now) == 0 && now.st_dev == kept.device && now.st_ino == kept.inode)) {
    fd_ = kept.fd;
    kept_ = kept;
    return true;
  }
  close(kept.fd);
  return false;
}

// The descriptor stays open for the run's next file in this directory.
Directory::~Directory() {
  KeptDirectory kept{path_, fd_, kept_.device, kept_.inode, std::move(kept_.searched_absent)};
  struct stat info;
  if (kept_.fd < 0 && !path_.empty()) {
    if (fstat(fd_, &info) != 0) {
      close(fd_);
      return;
    }
    kept.device = info.st_dev;
    kept.inode = info.st_ino;
  }
  names_.KeepDirectory(kept);
}

}  // namespace platform
