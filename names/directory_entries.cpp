#include "names/directory_entries.h"

#include "names/dos_name_host.h"

namespace platform {

bool NamesDirectory(DosNames& names, const std::string& dos_name) {
  const HostName host = names.Resolve(dos_name);
  return host.error == 0 && host.exists && IsHostDirectory(host.path);
}

}  // namespace platform
