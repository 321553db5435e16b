#include "support/fs_mount.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testing_support {
namespace {

std::string Why(const char* step) {
  return std::string(step) + ": " + std::strerror(errno);
}

}  // namespace

std::string EnterPrivateMounts() {
  static const std::string why = [] {
    if (geteuid() != 0) return std::string("not root");
    if (unshare(CLONE_NEWNS) != 0) return Why("unshare(CLONE_NEWNS)");
    // Mounts made here must not reach the host's namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return Why("making / private");
    return std::string();
  }();
  return why;
}

Tmpfs::Tmpfs(const std::string& directory, const std::string& options)
    : directory_(directory), error_(EnterPrivateMounts()) {
  if (error_.empty() && mount("tmpfs", directory.c_str(), "tmpfs", 0, options.c_str()) != 0)
    error_ = Why("mount tmpfs");
}

Tmpfs::~Tmpfs() {
  if (error_.empty()) umount2(directory_.c_str(), MNT_DETACH);
}

bool Tmpfs::Remount(const std::string& options) {
  const unsigned long flags = MS_REMOUNT | (options == "ro" ? MS_RDONLY : 0);
  return mount("tmpfs", directory_.c_str(), "tmpfs", flags, nullptr) == 0;
}

}  // namespace testing_support
