#include "platform/file_attributes.h"

#include <acl/libacl.h>
#include <attr/error_context.h>
#include <attr/libattr.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

#include "platform/failure.h"
#include "platform/host_error.h"

namespace platform {
namespace {

// Errors that say an attribute or ACL cannot be read or set here (not
// permitted, not supported, not valid or too large), as against a failure
// of the host or its device.
bool Refusal(int error) {
  return error == EPERM || error == EACCES || error == EOPNOTSUPP || error == ENOTSUP ||
         error == EINVAL || error == E2BIG || error == ERANGE || error == ENODATA;
}

// The libraries report each error through this: the first that is no
// refusal is kept.
struct Errors {
  error_context context;
  int failure;
};

void NoteError(error_context* context, const char*, ...) {
  const int error = errno;
  Errors* errors = reinterpret_cast<Errors*>(context);
  if (errors->failure == 0 && !Refusal(error)) errors->failure = error;
}

Errors NoErrors() {
  return {{NoteError, nullptr, nullptr}, 0};
}

// Owner and group both where the process may, else the group alone, else
// neither (the run's own user and group stay).
void CopyOwner(const struct stat& from, int to_fd) {
  if (fchown(to_fd, from.st_uid, from.st_gid) == 0) return;
  if (errno == EPERM && fchown(to_fd, static_cast<uid_t>(-1), from.st_gid) == 0) return;
  if (errno != EPERM && errno != EINVAL) FailHost(errno, HostStep::kClose);
}

// Whether the file open as fd has no extended attribute at all, and so no
// ACL: false too when that cannot be told.
bool HasNoAttributes(int fd) {
  char names[1024];
  return flistxattr(fd, names, sizeof names) == 0;
}

// The ACL of mode's permission bits alone on the file open as to_fd: it
// replaces one the directory's default ACL gave the new file. True when it
// is set or the file system has no ACLs; false when the library's copy
// should answer instead.
bool SetModeAcl(mode_t mode, int to_fd) {
  acl_t acl = acl_from_mode(mode);
  if (acl == nullptr) return false;
  const int set = acl_set_fd(to_fd, acl);
  const int error = errno;
  acl_free(acl);
  return set == 0 || error == ENOTSUP || error == ENOSYS;
}

}  // namespace

void CopyAttributes(int from_fd, int to_fd) {
  struct stat from;
  if (fstat(from_fd, &from) != 0) FailHost(errno, HostStep::kClose);
  CopyOwner(from, to_fd);
  // Most inputs have no attributes and no ACL: the ACL of their mode and
  // the mode are all there is to give.
  if (HasNoAttributes(from_fd) && SetModeAcl(from.st_mode, to_fd)) {
    if (fchmod(to_fd, from.st_mode & 07777) != 0) FailHost(errno, HostStep::kClose);
    return;
  }
  // The attributes this process cannot read or set are left out; the ACLs
  // are not among them: they follow the mode below.
  Errors attributes = NoErrors();
  attr_copy_fd("", from_fd, "", to_fd, nullptr, &attributes.context);
  if (attributes.failure != 0) FailHost(attributes.failure, HostStep::kClose);
  // The ACL first, with the permission bits it carries: it replaces one the
  // directory's default ACL gave the new file, whose mask the file's own
  // mode 0600 keeps closed until then, and which a mode set first would
  // open. Then the whole mode, for the set-ID and sticky bits; the bits the
  // ACL carries are the same in it, so the ACL stays as it is.
  Errors acl = NoErrors();
  if (perm_copy_fd("", from_fd, "", to_fd, &acl.context) != 0) {
    if (acl.failure != 0) FailHost(acl.failure, HostStep::kClose);
    Fail(FailureNumber::kPermissionDenied);
  }
  if (fchmod(to_fd, from.st_mode & 07777) != 0) FailHost(errno, HostStep::kClose);
}

}  // namespace platform
