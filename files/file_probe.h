// The host calls behind a handle's device word and a name's attributes.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// What an open descriptor is: nothing the host knows, a file, a character
// device, or a character device that is the console.
enum class HandleKind { kInvalid, kFile, kCharacterDevice, kConsole };

// Returns what the open descriptor fd is.
HandleKind ProbeHandle(int fd);

// Sets attributes to DOS's attribute bits of the entry at host path, as the
// host keeps them; returns 0, or the host error.
int HostAttributes(const std::string& path, uint16_t& attributes);

// Returns the DOS error that a host error met while resolving a name for its
// attributes stands for: file not found for a missing last component, else
// path not found.
uint16_t AttributesError(int host_error);

}  // namespace platform
