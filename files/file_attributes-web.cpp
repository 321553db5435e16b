// The web host keeps no owner, ACL or extended attributes: a result takes
// the input's permission bits alone.
#include <sys/stat.h>

#include <cerrno>

#include "files/file_attributes.h"
#include "host/failure.h"
#include "host/host_error.h"

namespace platform {

void CopyAttributes(int, const FileOwnership& from, int to_fd, const FileOwnership& to) {
  if ((from.mode & 07777) == (to.mode & 07777)) return;
  if (fchmod(to_fd, from.mode & 07777) != 0 && errno != ENOSYS && errno != EPERM)
    FailHost(errno, HostStep::kClose);
}

}  // namespace platform
