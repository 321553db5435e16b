// A directory's entries on a POSIX host: readdir, each entry looked at
// without following it, a link then through it.
#include "names/directory_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/failure.h"
#include "host/host_error.h"

namespace platform {
namespace {

// What the entry name of the directory open as at is.
EntryKind KindOf(int at, const char* name) {
  struct stat info;
  if (fstatat(at, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::kOther;
  if (S_ISDIR(info.st_mode)) return EntryKind::kDirectory;
  if (S_ISLNK(info.st_mode) && fstatat(at, name, &info, 0) != 0) return EntryKind::kOther;
  return S_ISREG(info.st_mode) ? EntryKind::kFile : EntryKind::kOther;
}

}  // namespace

std::vector<DirectoryEntry> DirectoryEntries(DosNames& names, const std::string& dos_directory) {
  const std::string path = DirectoryHostPath(names, dos_directory);
  const int at = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* stream = at < 0 ? nullptr : fdopendir(at);
  if (stream == nullptr) {
    const int error = errno;
    if (at >= 0) close(at);
    FailHost(error, HostStep::kOther);
  }
  std::vector<DirectoryEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(stream);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back({name, KindOf(dirfd(stream), entry->d_name)});
  }
  const int error = errno;
  closedir(stream);
  if (error != 0) FailHost(error, HostStep::kRead);
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return entries;
}

}  // namespace platform
