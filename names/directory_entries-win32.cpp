// A directory's entries on Windows: FindFirstFileW over "*"; a reparse
// point (a symbolic link or junction) to a directory is not followed.
#include "names/directory_entries.h"

#include <windows.h>

#include <algorithm>

#include "host/failure.h"
#include "host/host-win32.h"
#include "host/host_error.h"

namespace platform {
namespace {

EntryKind KindOf(DWORD attributes) {
  // The directory bit is tested first, so the reparse bit matters for directories only: a file
  // that is a reparse point still counts as kFile.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? EntryKind::kOther : EntryKind::kFile;
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? EntryKind::kOther
                                                          : EntryKind::kDirectory;
}

}  // namespace

std::vector<DirectoryEntry> DirectoryEntries(DosNames& names, const std::string& dos_directory) {
  const std::string path = DirectoryHostPath(names, dos_directory);
  const char last = path.back();
  // A path that ends in a colon gets no backslash, since "C:*" lists the drive's current directory
  // but "C:\*" its root. DirectoryHostPath never returns an empty path, so it has a last
  // character.
  const std::string pattern = path + (last == '\\' || last == '/' || last == ':' ? "*" : "\\*");
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Wide(pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) FailHost(static_cast<int>(GetLastError()), HostStep::kOther);
  std::vector<DirectoryEntry> entries;
  // FindFirstFileW has already filled in the first entry, so it is handled before the next is
  // asked for.
  do {
    const std::string name = Narrow(found.cFileName);
    if (name != "." && name != "..") entries.push_back({name, KindOf(found.dwFileAttributes)});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // The order in which Windows hands out entries depends on the file system, so it is not relied
  // on.
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return entries;
}

}  // namespace platform
