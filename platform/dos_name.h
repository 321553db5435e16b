// DOS names on the host: drive letters, '\' and '/', names matched without
// regard to case, and the host names this run has already met.
#pragma once

#include <string>

namespace platform {

struct HostName {
  std::string path;  // the host path to hand to the system
  bool exists;       // the last component names an existing entry
  int error;         // 0, or the errno that stands for why the name has no host path
};

// Resolves a DOS name. Each component is the entry spelled exactly so, else
// the one spelled in upper case, else the first in byte order that matches
// without regard to case. Drives A and B never hold a disk: a name on them raises
// failure kDiskNotReady, DOS's critical error. Other letters than A, B
// and C do not exist (ENOTDIR, as a path not found). A missing directory on
// the path is ENOTDIR; a missing last component is no error (exists false)
// and gets the host name this run met for it before, or its lower-case form.
HostName ResolveDosName(const std::string& dos_name);

// Forgets the host names met so far (for tests).
void ForgetDosNames();

// Upper-cases the bytes a to z, nothing else.
std::string DosUpper(std::string text);
// Lower-cases the bytes A to Z, nothing else.
std::string DosLower(std::string text);

}  // namespace platform
