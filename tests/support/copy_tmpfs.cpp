#include "support/copy_tmpfs.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {
namespace {

constexpr int kBodyThrew = 78;

[[noreturn]] void RunChild(const std::string& mount_point, const std::string& size,
                           const std::function<int()>& body) {
  const std::string options = "size=" + size;
  if (unshare(CLONE_NEWNS) != 0 ||
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", mount_point.c_str(), "tmpfs", 0, options.c_str()) != 0 ||
      chdir(mount_point.c_str()) != 0)
    _exit(kNoTmpfs);
  int result = kBodyThrew;
  try {
    result = body();
  } catch (...) {
  }
  _exit(result);
}

}  // namespace

int RunOnTmpfs(const std::string& mount_point, const std::string& size,
               const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) return kNoTmpfs;
  if (child == 0) RunChild(mount_point, size, body);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace testing_support
