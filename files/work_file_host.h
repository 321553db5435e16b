// The host calls that the shared work file code asks each host for.
#pragma once

#include <string>

#include "files/channels.h"
#include "host/failure_number.h"
#include "names/directory.h"

namespace platform {

// Returns what the entry name in directory is to a run: kNone once it has
// gone, else the failure that refuses it.
FailureNumber WorkFileRefusal(const ChannelTable& channels, const Directory& directory,
                              const std::string& name);

// Returns whether a host error of a create means that an entry has the name.
bool IsNameTaken(int host_error);

// Removes the run's work file, for the ending signals; async-signal-safe.
void RemoveWorkFileOnSignal() noexcept;

}  // namespace platform
