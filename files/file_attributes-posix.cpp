#include "files/file_attributes.h"

#include <acl/libacl.h>
#include <attr/error_context.h>
#include <attr/libattr.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <iterator>

#include "host/failure.h"
#include "host/host_error.h"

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
// neither (the run's own user and group stay). Nothing to ask when the file
// has both already.
void CopyOwner(const FileOwnership& from, const FileOwnership& to, int to_fd) {
  if (from.owner == to.owner && from.group == to.group) return;
  if (fchown(to_fd, from.owner, from.group) == 0) return;
  if (errno == EPERM && fchown(to_fd, static_cast<uid_t>(-1), from.group) == 0) return;
  if (errno != EPERM && errno != EINVAL) FailHost(errno, HostStep::kClose);
}

// Whether the file open as fd has no extended attribute at all, and so no
// ACL: false too when that cannot be told.
bool HasNoAttributes(int fd) {
  char names[1024];
  return flistxattr(fd, names, sizeof names) == 0;
}

// What setting the ACL of a mode came to.
enum class ModeAcl { kSet, kNoAcls, kRefused };

// The ACL of mode's permission bits alone on the file open as to_fd: it
// replaces one the directory's default ACL gave the new file. kRefused when
// the library's copy should answer instead.
ModeAcl SetModeAcl(mode_t mode, int to_fd) {
  acl_t acl = acl_from_mode(mode);
  if (acl == nullptr) return ModeAcl::kRefused;
  const int set = acl_set_fd(to_fd, acl);
  const int error = errno;
  acl_free(acl);
  if (set == 0) return ModeAcl::kSet;
  return error == ENOTSUP || error == ENOSYS ? ModeAcl::kNoAcls : ModeAcl::kRefused;
}

// Whether the kernel itself gives a file the permission bits of an access
// ACL set on it, on the file system of the file open as fd (ext2 to ext4,
// XFS, Btrfs, tmpfs, F2FS, overlayfs); elsewhere (FUSE, network file
// systems) a server may keep the ACL apart from the mode. The answer for
// the last device asked stays known: a batch asks once.
bool AclGivesMode(int fd, uint64_t device) {
  static bool known = false;
  static uint64_t known_device = 0;
  static bool gives = false;
  if (known && known_device == device) return gives;
  struct statfs info;
  if (fstatfs(fd, &info) != 0) return false;
  constexpr unsigned long kKernelAcls[] = {0xEF53,     0x58465342, 0x9123683E,
                                           0x01021994, 0xF2F52010, 0x794C7630};
  const auto type = static_cast<unsigned long>(info.f_type);
  gives = std::find(std::begin(kKernelAcls), std::end(kKernelAcls), type) != std::end(kKernelAcls);
  known = true;
  known_device = device;
  return gives;
}

}  // namespace

void CopyAttributes(int from_fd, const FileOwnership& from, int to_fd, const FileOwnership& to) {
  CopyOwner(from, to, to_fd);
  // Most inputs have no attributes and no ACL: the ACL of their mode and
  // the mode are all there is to give. The ACL set carries the permission
  // bits; where the kernel gives them to the mode, only set-ID and sticky
  // bits are left to set.
  if (HasNoAttributes(from_fd)) {
    const ModeAcl acl = SetModeAcl(from.mode, to_fd);
    if (acl == ModeAcl::kSet && (from.mode & 07000) == 0 && AclGivesMode(to_fd, to.device)) return;
    if (acl != ModeAcl::kRefused) {
      if (fchmod(to_fd, from.mode) != 0) FailHost(errno, HostStep::kClose);
      return;
    }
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
  if (fchmod(to_fd, from.mode) != 0) FailHost(errno, HostStep::kClose);
}

}  // namespace platform
