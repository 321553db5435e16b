#include "platform/host_error.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "platform/failure.h"

namespace platform {
namespace {

constexpr HostStep kAnyStep = HostStep::kOther;

struct HostErrorRow {
  int host_error;
  HostStep step;  // kAnyStep: every step not listed in a row of its own
  int number;
};

// Rows for one step come before the row for any step.
constexpr HostErrorRow kHostErrors[] = {
    {EMFILE, HostStep::kOpenInput, 53},  // no free handle: "File not found"
    {ENFILE, HostStep::kOpenInput, 53},
    {EMFILE, HostStep::kCreateWork, 67},  // "Too many files"
    {ENFILE, HostStep::kCreateWork, 67},
    {ENOSPC, HostStep::kCreateWork, 67},  // no entry or inode left: a full directory
    {EDQUOT, HostStep::kCreateWork, 67},
    {EMFILE, kAnyStep, 67},
    {ENFILE, kAnyStep, 67},
    {ENOENT, kAnyStep, 53},   // missing file
    {ENOTDIR, kAnyStep, 76},  // missing directory on the path
    {ENOSPC, kAnyStep, 61},   // no space
    {EDQUOT, kAnyStep, 61},   // quota
    {EFBIG, kAnyStep, 61},    // file size limit
    {EROFS, kAnyStep, 70},    // write-protected disk
    {EAGAIN, kAnyStep, 70},   // locked or shared against us
    {EBUSY, kAnyStep, 70},
    {ETXTBSY, kAnyStep, 70},
    {EACCES, kAnyStep, 75},  // access refused
    {EPERM, kAnyStep, 75},
    {EISDIR, kAnyStep, 75},
    {ELOOP, kAnyStep, 75},
    {ENAMETOOLONG, kAnyStep, 64},  // name too long or invalid
    {EINVAL, kAnyStep, 64},
    {EILSEQ, kAnyStep, 64},
    {EEXIST, kAnyStep, 58},
    {ENOTEMPTY, kAnyStep, 58},
    {EXDEV, kAnyStep, 74},
    {ENXIO, kAnyStep, 68},  // a device that is not there
    {ENODEV, kAnyStep, 68},
    {ENOMEDIUM, kAnyStep, 71},    // drive without a disk
    {EMEDIUMTYPE, kAnyStep, 72},  // unrecognised medium
    {ETIMEDOUT, kAnyStep, 24},
    {ENOMEM, kAnyStep, 7},
    {EIO, kAnyStep, 57},
};

constexpr int kOtherDeviceFailure = 57;

// Device timeout, device fault, out of paper, device I/O error, device
// unavailable, disk not ready, disk-media error.
constexpr int kDeviceFailures[] = {24, 25, 27, 57, 68, 71, 72};

}  // namespace

int FailureNumber(int host_error, HostStep step) {
  for (const HostErrorRow& row : kHostErrors)
    if (row.host_error == host_error && (row.step == step || row.step == kAnyStep))
      return row.number;
  return kOtherDeviceFailure;
}

bool IsDeviceFailure(int host_error) {
  if (host_error == 0) return false;
  const int number = FailureNumber(host_error, HostStep::kOther);
  return std::find(std::begin(kDeviceFailures), std::end(kDeviceFailures), number) !=
         std::end(kDeviceFailures);
}

void FailHost(int host_error, HostStep step) {
  Fail(FailureNumber(host_error, step));
}

}  // namespace platform
