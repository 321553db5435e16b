// The lookup in the host's table of errors, and the failures of a device.
#include "host/host_error.h"

#include <algorithm>
#include <iterator>

#include "host/failure.h"
#include "host/host_error_rows.h"

namespace platform {
namespace {

using enum FailureNumber;

constexpr FailureNumber kOtherDeviceFailure = kDeviceIoError;

// The failures of a device itself, as against answers about a name.
constexpr FailureNumber kDeviceFailures[] = {kDeviceTimeout, kDeviceFault,       kOutOfPaper,
                                             kDeviceIoError, kDeviceUnavailable, kDiskNotReady,
                                             kDiskMediaError};

}  // namespace

FailureNumber HostFailureNumber(int host_error, HostStep step) {
  for (const HostErrorRow& row : HostErrorRows())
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

void FailHostOn(int host_error, HostStep step, const std::string& name) {
  FailBecause(HostFailureNumber(host_error, step), name + ": " + HostErrorText(host_error));
}

}  // namespace platform
