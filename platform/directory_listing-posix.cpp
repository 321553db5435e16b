#include "platform/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string_view>

#include "platform/dos_name.h"

namespace platform {
namespace {

constexpr uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                              IN_MOVE_SELF | IN_ONLYDIR;
// Beyond this many entries a directory is scanned as before, so the
// listing stays small.
constexpr size_t kMostEntries = 100000;
// A smaller directory (by the size the host gives it, some hundred entries)
// is scanned as before: cheap, and it holds no descriptor for a listing.
constexpr off_t kLargeDirectory = 16 * 1024;
// A directory is listed only from this many looks into it on: a run on one
// file looks a few times and never pays for setting up the notices (and for
// the host's wait when they are closed).
constexpr int kLooksBeforeListing = 8;
// How many directories' looks are counted before the count starts again.
constexpr size_t kDirectoriesCounted = 64;

// File systems whose every change, from any process, the host notices.
bool LocalFileSystem(int fd) {
  struct statfs info;
  if (fstatfs(fd, &info) != 0) return false;
  switch (static_cast<uint64_t>(info.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x01021994:  // tmpfs
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
      return true;
    default:
      return false;
  }
}

uint64_t UpperHash(std::string_view name) {
  return std::hash<std::string>()(DosUpper(std::string(name)));
}

}  // namespace

DirectoryListing::~DirectoryListing() {
  if (notices_ >= 0) close(notices_);
}

void DirectoryListing::Forget() {
  whole_ = false;
  names_.clear();
  if (watch_ >= 0) inotify_rm_watch(notices_, watch_);
  watch_ = -1;
}

void DirectoryListing::Count(const char* name, int step) {
  const uint64_t key = UpperHash(name);
  if (step > 0) {
    ++names_[key];
    return;
  }
  auto found = names_.find(key);
  if (found != names_.end() && --found->second == 0) names_.erase(found);
}

bool DirectoryListing::CatchUp() {
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t got = read(notices_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno == EAGAIN;
    if (got == 0) return false;
    for (ssize_t at = 0; at < got;) {
      const auto* notice = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + notice->len);
      if (notice->mask & IN_Q_OVERFLOW) return false;
      if (notice->wd != watch_) continue;
      if (notice->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) return false;
      if (notice->len == 0) continue;
      if (notice->mask & (IN_CREATE | IN_MOVED_TO)) Count(notice->name, 1);
      if (notice->mask & (IN_DELETE | IN_MOVED_FROM)) Count(notice->name, -1);
    }
  }
}

bool DirectoryListing::List(int at, const std::string& dir, dev_t device, ino_t inode) {
  Forget();
  const int fd = openat(at, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  if (fstat(fd, &info) != 0 || info.st_dev != device || info.st_ino != inode ||
      !LocalFileSystem(fd)) {
    close(fd);
    return false;
  }
  if (notices_ < 0) notices_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notices_ < 0) {
    close(fd);
    return false;
  }
  // Watched before it is read, so nothing made meanwhile is missed.
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  watch_ = inotify_add_watch(notices_, path.c_str(), kChanges);
  DIR* stream = watch_ < 0 ? nullptr : fdopendir(fd);
  if (stream == nullptr) {
    close(fd);
    Forget();
    return false;
  }
  size_t entries = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(stream);
    if (entry == nullptr || ++entries > kMostEntries) break;
    Count(entry->d_name, 1);
  }
  const bool read_whole = errno == 0 && entries <= kMostEntries;
  closedir(stream);
  if (!read_whole) {
    Forget();
    return false;
  }
  device_ = device;
  inode_ = inode;
  whole_ = true;
  return true;
}

DirectoryListing::Answer DirectoryListing::Holds(int at, const std::string& dir,
                                                 const std::string& upper) {
  struct stat info;
  if (fstatat(at, dir.c_str(), &info, 0) != 0 || !S_ISDIR(info.st_mode) ||
      info.st_size < kLargeDirectory)
    return Answer::kUnknown;
  const bool same = whole_ && info.st_dev == device_ && info.st_ino == inode_;
  if (same && !CatchUp()) Forget();
  if (!whole_ || !same) {
    if (looks_.size() > kDirectoriesCounted) looks_.clear();
    if (++looks_[{info.st_dev, info.st_ino}] < kLooksBeforeListing) return Answer::kUnknown;
    if (!List(at, dir, info.st_dev, info.st_ino)) return Answer::kUnknown;
    if (!CatchUp()) {
      Forget();
      return Answer::kUnknown;
    }
  }
  return names_.count(std::hash<std::string>()(upper)) != 0 ? Answer::kPresent : Answer::kAbsent;
}

}  // namespace platform
