// Writes the report of a failure that ended the run, closes every file and,
// when a person sits at the console, waits for a key.
#pragma once

#include "platform/failure.h"

namespace platform {

void WriteFailureReport(const Failure& failure);

}  // namespace platform
