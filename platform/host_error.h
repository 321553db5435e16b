// The one table from host errors to the failure numbers of the run.
#pragma once

namespace platform {

// What the program was doing when the host refused; a few errors mean
// different failures at different steps.
enum class HostStep { kOpenInput, kCreateWork, kRead, kWrite, kClose, kRename, kOther };

int FailureNumber(int host_error, HostStep step);

// Whether the error is a device's own failure (an I/O error, no medium, a
// unit that is not there), which DOS met as its critical error, rather than
// an answer about a name.
bool IsDeviceFailure(int host_error);

// Raises the failure that the host error errno stands for at this step.
[[noreturn]] void FailHost(int host_error, HostStep step);

}  // namespace platform
