#include "platform/file_attributes.h"

#include <acl/libacl.h>
#include <attr/error_context.h>
#include <attr/libattr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

#include "platform/failure.h"
#include "platform/host_error.h"

namespace platform {
namespace {

// The libraries report each refusal through this; the first device failure
// is kept, every other refusal only counted.
struct Refusals {
  error_context context;
  int device_error;
  int count;
};

void NoteRefusal(error_context* context, const char*, ...) {
  const int error = errno;
  Refusals* refusals = reinterpret_cast<Refusals*>(context);
  ++refusals->count;
  if (refusals->device_error == 0 && IsDeviceFailure(error)) refusals->device_error = error;
}

Refusals NoRefusals() {
  return {{NoteRefusal, nullptr, nullptr}, 0, 0};
}

// Owner and group both where the process may, else the group alone, else
// neither (the run's own user and group stay).
void CopyOwner(const struct stat& from, int to_fd) {
  if (fchown(to_fd, from.st_uid, from.st_gid) == 0) return;
  if (errno == EPERM && fchown(to_fd, static_cast<uid_t>(-1), from.st_gid) == 0) return;
  if (errno != EPERM && errno != EINVAL) FailHost(errno, HostStep::kClose);
}

}  // namespace

void CopyAttributes(int from_fd, int to_fd) {
  struct stat from;
  if (fstat(from_fd, &from) != 0) FailHost(errno, HostStep::kClose);
  CopyOwner(from, to_fd);
  // The ACLs are not among these: they follow the mode below.
  Refusals attributes = NoRefusals();
  attr_copy_fd("", from_fd, "", to_fd, nullptr, &attributes.context);
  if (attributes.device_error != 0) FailHost(attributes.device_error, HostStep::kClose);
  // The mode first, for the bits an ACL does not carry; then the ACL, which
  // also replaces one the directory's default ACL gave the new file.
  if (fchmod(to_fd, from.st_mode & 07777) != 0) FailHost(errno, HostStep::kClose);
  Refusals acl = NoRefusals();
  if (perm_copy_fd("", from_fd, "", to_fd, &acl.context) != 0) {
    if (acl.device_error != 0) FailHost(acl.device_error, HostStep::kClose);
    Fail(FailureNumber::kPermissionDenied);
  }
}

}  // namespace platform
