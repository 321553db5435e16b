// What the hosts' work files share: the looks at the work file's name, where
// an entry that has it is refused, or looked at again when it has gone
// meanwhile.
#include "files/work_file.h"

#include "files/work_file_host.h"
#include "host/break_keys.h"
#include "host/failure.h"
#include "host/host_error.h"

namespace platform {
namespace {

// How many looks an entry that keeps vanishing gets before it is taken as
// existing.
constexpr int kWorkFileAttempts = 4;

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
                              : directory.FindSearchedOnce(dos_name, HostStep::kCreateWork);
    if (!host.exists && create(host.path)) return host.path;
    const FailureNumber refusal = WorkFileRefusal(channels, directory, host.path);
    if (refusal == FailureNumber::kFileAlreadyExists ||
        (refusal == FailureNumber::kNone && attempt == kWorkFileAttempts))
      FailBecause(FailureNumber::kFileAlreadyExists, host.path + " is in the way");
    if (refusal == FailureNumber::kPermissionDenied)
      FailBecause(refusal, "another run is writing " + host.path);
    if (refusal != FailureNumber::kNone) Fail(refusal);
  }
}

}  // namespace

std::string RefuseExistingWorkFile(const ChannelTable& channels, const Directory& directory,
                                   const std::string& dos_name) {
  return TakeWorkFileName(channels, directory, dos_name, "",
                          [](const std::string&) { return true; });
}

WorkFile::WorkFile(const ChannelTable& channels, const Directory& directory,
                   const std::string& dos_name, const std::string& host_name)
    : directory_fd_(directory.fd()) {
  AddSignalCleanup(RemoveWorkFileOnSignal);
  TakeWorkFileName(channels, directory, dos_name, host_name, [&](const std::string& name) {
    const int error = Create(directory, name);
    if (error != 0 && !IsNameTaken(error)) FailHostOn(error, HostStep::kCreateWork, name);
    return error == 0;
  });
}

}  // namespace platform
