// The rows of the host's table from host errors to failure numbers, which
// the host files hold and the shared lookup reads.
#pragma once

#include <span>

#include "host/failure_number.h"
#include "host/host_error.h"

namespace platform {

// The step of a row that holds at every step not listed in a row of its own.
constexpr HostStep kAnyStep = HostStep::kOther;

// One host error at one step, and the failure it stands for.
struct HostErrorRow {
  int host_error;
  HostStep step;
  FailureNumber number;
};

// Returns the host's rows; rows for one step come before the row for any step.
std::span<const HostErrorRow> HostErrorRows();

}  // namespace platform
