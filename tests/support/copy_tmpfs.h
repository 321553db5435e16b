// Runs part of a test on a small tmpfs: in a forked child with a mount
// namespace of its own, so the mount is gone when the child is.
#pragma once

#include <functional>
#include <string>

namespace testing_support {

// The status when the machine does not allow the namespace or the mount.
constexpr int kNoTmpfs = 77;

// Mounts a tmpfs of `size` (a mount option such as "64k") on the existing
// directory `mount_point`, makes it the current directory and runs `body`
// there. Gives body's result (0 to 76), kNoTmpfs, or -1 when the child died.
int RunOnTmpfs(const std::string& mount_point, const std::string& size,
               const std::function<int()>& body);

}  // namespace testing_support
