// The host calls behind the DOS names' shared rules: where a name starts on
// the host, how host paths join, and what the host says of a path.
#pragma once

#include <string>

namespace platform {

// Where a DOS name starts on the host: the host path of its drive and root
// ("" for the current directory), the rest of the name, and 0 or the host
// error of a name that has no host path.
struct NameStart {
  std::string path;
  std::string rest;
  int error;
};

// Returns where DOS name starts on the host; throws kDiskNotReady for a
// drive that holds no disk.
NameStart StartOfName(const std::string& dos_name);

// Returns dir joined with name by the host's separator ("" is the current
// directory).
std::string JoinHostPath(const std::string& dir, const std::string& name);

// Returns whether host path names a directory ("" the current one).
bool IsHostDirectory(const std::string& path);

// Returns 0 when host path, met on the way to a name, is a directory or a
// drive, else the host error that answers the name.
int NotDirectoryError(const std::string& path);

// Returns the host error of a directory on the way that does not exist.
int MissingDirectoryError();

// Returns whether both host paths lead to one existing file.
bool SameHostFile(const std::string& a, const std::string& b);

}  // namespace platform
