// The one table from host errors to the failure numbers of the run.
#pragma once

namespace platform {

// What the program was doing when the host refused; a few errors mean
// different failures at different steps.
enum class HostStep { kOpenInput, kCreateWork, kRead, kWrite, kClose, kRename, kOther };

int FailureNumber(int host_error, HostStep step);

// Raises the failure that the host error errno stands for at this step.
[[noreturn]] void FailHost(int host_error, HostStep step);

}  // namespace platform
