// The one table from POSIX errors to the failure numbers of the run.
#include <cerrno>
#include <cstring>
#include <string>

#include "host/host_error_rows.h"

namespace platform {
namespace {

using enum FailureNumber;

// Rows for one step come before the row for any step.
constexpr HostErrorRow kHostErrors[] = {
    {EMFILE, HostStep::kOpenInput, kFileNotFound},  // no free handle
    {ENFILE, HostStep::kOpenInput, kFileNotFound},
    {ENXIO, HostStep::kOpenInput, kPathFileAccessError},  // a socket: not a file, as a FIFO
    {EMFILE, HostStep::kCreateWork, kTooManyFiles},
    {ENFILE, HostStep::kCreateWork, kTooManyFiles},
    {ENOSPC, HostStep::kCreateWork, kTooManyFiles},  // no entry or inode left: a full directory
    {EDQUOT, HostStep::kCreateWork, kTooManyFiles},
    {EMFILE, kAnyStep, kTooManyFiles},
    {ENFILE, kAnyStep, kTooManyFiles},
    {ENOENT, kAnyStep, kFileNotFound},      // missing file
    {ENOTDIR, kAnyStep, kPathNotFound},     // missing directory on the path
    {ENOSPC, kAnyStep, kDiskFull},          // no space
    {EDQUOT, kAnyStep, kDiskFull},          // quota
    {EFBIG, kAnyStep, kDiskFull},           // file size limit
    {EROFS, kAnyStep, kPermissionDenied},   // write-protected disk
    {EAGAIN, kAnyStep, kPermissionDenied},  // locked or shared against us
    {EBUSY, kAnyStep, kPermissionDenied},
    {ETXTBSY, kAnyStep, kPermissionDenied},
    {EACCES, kAnyStep, kPathFileAccessError},  // access refused
    {EPERM, kAnyStep, kPathFileAccessError},
    {EISDIR, kAnyStep, kPathFileAccessError},
    {ELOOP, kAnyStep, kPathFileAccessError},
    {EBADF, kAnyStep, kPathFileAccessError},  // a file opened without the access the step needs
    {ENAMETOOLONG, kAnyStep, kBadFileName},   // name too long or invalid
    {EINVAL, kAnyStep, kBadFileName},
    {EILSEQ, kAnyStep, kBadFileName},
    {EEXIST, kAnyStep, kFileAlreadyExists},
    {ENOTEMPTY, kAnyStep, kFileAlreadyExists},
    {EXDEV, kAnyStep, kRenameAcrossDisks},
    {ENXIO, kAnyStep, kDeviceUnavailable},  // a device that is not there
    {ENODEV, kAnyStep, kDeviceUnavailable},
    {ENOMEDIUM, kAnyStep, kDiskNotReady},      // drive without a disk
    {EMEDIUMTYPE, kAnyStep, kDiskMediaError},  // unrecognised medium
    {ETIMEDOUT, kAnyStep, kDeviceTimeout},
    {ENOMEM, kAnyStep, kOutOfMemory},
    {EIO, kAnyStep, kDeviceIoError},
};

}  // namespace

std::span<const HostErrorRow> HostErrorRows() {
  return kHostErrors;
}

std::string HostErrorText(int host_error) {
  return strerror(host_error);
}

}  // namespace platform
