// The one table from host errors to the failure numbers of the run.
#pragma once

#include <string>

#include "host/failure_number.h"

namespace platform {

// What the program was doing when the host refused; a few errors mean
// different failures at different steps.
enum class HostStep { kOpenInput, kCreateWork, kRead, kWrite, kClose, kRename, kOther };

// Returns the failure that the host error errno stands for at this step;
// an error without a row of its own is a device I/O error.
FailureNumber HostFailureNumber(int host_error, HostStep step);

// Returns whether the error is a device's own failure (an I/O error, no
// medium, a unit that is not there), which DOS met as its critical error,
// rather than an answer about a name.
bool IsDeviceFailure(int host_error);

// Throws the failure that the host error errno stands for at this step.
[[noreturn]] void FailHost(int host_error, HostStep step);

// Throws the same, with the cause "NAME: the host's text of the error".
[[noreturn]] void FailHostOn(int host_error, HostStep step, const std::string& name);

// Returns the host's own text of a host error ("Permission denied").
std::string HostErrorText(int host_error);

}  // namespace platform
