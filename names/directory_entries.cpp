/*
 * Resolves DOS names of directories through DosNames; an error or a missing entry throws from
 * DirectoryHostPath but is a plain false from NamesDirectory.
 */
#include "names/directory_entries.h"

#include "host/failure.h"
#include "host/host_error.h"
#include "names/dos_name_host.h"

namespace platform {

std::string DirectoryHostPath(DosNames& names, const std::string& dos_directory) {
  if (dos_directory.empty()) return ".";
  const HostName host = names.Resolve(dos_directory);
  if (host.error != 0) FailHost(host.error, HostStep::kOther);
  if (!host.exists) Fail(FailureNumber::kPathNotFound);
  // Keeps the result from being empty, as callers read its last character.
  return host.path.empty() ? "." : host.path;
}

bool NamesDirectory(DosNames& names, const std::string& dos_name) {
  const HostName host = names.Resolve(dos_name);
  return host.error == 0 && host.exists && IsHostDirectory(host.path);
}

}  // namespace platform
