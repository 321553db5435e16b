// Real file systems for fault tests: the test process moves into a mount
// namespace of its own, where tmpfs mounts on temporary directories are seen
// by it and its children only. Needs root (CAP_SYS_ADMIN).
#pragma once

#include <string>

namespace testing_support {

// "" once this process has mounts of its own, else why it cannot.
std::string EnterPrivateMounts();

class Tmpfs {
 public:
  // Mounts a tmpfs with the options ("size=64k,nr_inodes=4") on directory.
  Tmpfs(const std::string& directory, const std::string& options);
  ~Tmpfs();
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;

  // "" when mounted, else why not.
  const std::string& error() const { return error_; }
  // Remounts with other options, such as "ro"; false when refused.
  bool Remount(const std::string& options);

 private:
  std::string directory_;
  std::string error_;
};

}  // namespace testing_support
