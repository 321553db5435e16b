#include "platform/directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

Directory::Directory(DosNames& names, const std::string& dos_name) : names_(names) {
  const std::string directory = SplitDosName(dos_name).directory;
  const bool drive_only = directory.empty() || directory.back() == ':';
  // A drive alone still has to be known; the directory is then the current one.
  const HostName host = names_.Resolve(drive_only ? directory + "." : directory);
  if (host.error != 0) FailHost(host.error, HostStep::kOpenInput);
  path_ = drive_only ? "" : host.path;
  const char* opened = path_.empty() ? "." : path_.c_str();
  fd_ = open(opened, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory that may be searched but not listed still holds exact names.
  if (fd_ < 0 && errno == EACCES) fd_ = open(opened, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) FailHost(errno == ENOENT ? ENOTDIR : errno, HostStep::kOpenInput);
}

Directory::~Directory() {
  close(fd_);
}

HostName Directory::Find(const std::string& dos_component, HostStep step) const {
  const HostName host = names_.ResolveIn(fd_, path_, dos_component);
  if (host.error != 0) FailHost(host.error, step);
  if (host.exists)
    found_.insert_or_assign(dos_component, host);
  else
    found_.erase(dos_component);
  return host;
}

}  // namespace platform
