#include "platform/host_error.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "platform/failure.h"

namespace platform {
namespace {

using enum FailureNumber;

constexpr HostStep kAnyStep = HostStep::kOther;

struct HostErrorRow {
  int host_error;
  HostStep step;  // kAnyStep: every step not listed in a row of its own
  FailureNumber number;
};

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

constexpr FailureNumber kOtherDeviceFailure = kDeviceIoError;

// The failures of a device itself, as against answers about a name.
constexpr FailureNumber kDeviceFailures[] = {kDeviceTimeout, kDeviceFault,       kOutOfPaper,
                                             kDeviceIoError, kDeviceUnavailable, kDiskNotReady,
                                             kDiskMediaError};

}  // namespace

FailureNumber HostFailureNumber(int host_error, HostStep step) {
  for (const HostErrorRow& row : kHostErrors)
    if (row.host_error == host_error && (row.step == step || row.step == kAnyStep))
      return row.number;
  return kOtherDeviceFailure;
}

bool IsDeviceFailure(int host_error) {
  if (host_error == 0) return false;
  const FailureNumber number = HostFailureNumber(host_error, HostStep::kOther);
  return std::find(std::begin(kDeviceFailures), std::end(kDeviceFailures), number) !=
         std::end(kDeviceFailures);
}

void FailHost(int host_error, HostStep step) {
  Fail(HostFailureNumber(host_error, step));
}

}  // namespace platform
