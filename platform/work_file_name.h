// What the two hosts' work files share: the looks at the work file's name,
// where an entry that has it is refused, or looked at again when it has gone
// meanwhile, and the host calls they need.
#pragma once

#include <string>

#include "platform/channels.h"
#include "platform/directory.h"
#include "platform/failure.h"
#include "platform/host_error.h"

namespace platform {

// How many looks an entry that keeps vanishing gets before it is taken as
// existing.
constexpr int kWorkFileAttempts = 4;

// Returns what the entry name in directory is to a run: kNone once it has
// gone, else the failure that refuses it. Each host has its own.
FailureNumber WorkFileRefusal(const ChannelTable& channels, const Directory& directory,
                              const std::string& name);

// Returns whether a host error of a create means that an entry has the name.
bool IsNameTaken(int host_error);

// Removes the run's work file, for the ending signals; async-signal-safe.
void RemoveWorkFileOnSignal() noexcept;

// Looks up DOS name in directory, the first time taking first_name instead
// when it is not empty, and hands each host name that has no entry to
// create, which returns true once it made the file and false when an entry
// took the name meanwhile. Returns the host name create made the file under;
// throws the refusal of an entry that has the name.
template <typename Create>
std::string TakeWorkFileName(const ChannelTable& channels, const Directory& directory,
                             const std::string& dos_name, const std::string& first_name,
                             Create create) {
  for (int attempt = 1;; ++attempt) {
    const HostName host = attempt == 1 && !first_name.empty()
                              ? HostName{first_name, false, 0}
                              : directory.Find(dos_name, HostStep::kCreateWork);
    if (!host.exists && create(host.path)) return host.path;
    const FailureNumber refusal = WorkFileRefusal(channels, directory, host.path);
    if (refusal != FailureNumber::kNone) Fail(refusal);
    if (attempt == kWorkFileAttempts) Fail(FailureNumber::kFileAlreadyExists);
  }
}

}  // namespace platform
