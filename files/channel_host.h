// What the channel files share beneath channels.h: the host name of a DOS
// name or its failure, and the host's removal of a file.
#pragma once

#include <string>

#include "host/host_error.h"
#include "names/dos_name.h"

namespace platform {

// Returns the host name of DOS name; throws the failure of a name that has
// none, as met at step.
HostName ResolveOrFail(DosNames& names, const std::string& dos_name, HostStep step);

// Removes the file at host path: returns 0, or the host error.
int RemoveHostFile(const std::string& path);

}  // namespace platform
