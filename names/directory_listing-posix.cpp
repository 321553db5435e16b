#include "names/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>

namespace platform {
namespace {

constexpr uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                              IN_MOVE_SELF | IN_ONLYDIR;
// Beyond this many entries a directory is scanned as before, so that the
// listing stays under 64 MiB (8 to 16 bytes an entry).
constexpr size_t kMostEntries = 4000000;

// How a read of a directory's entries ended.
enum class EntriesRead { kWhole, kOverCap, kFailed };

// Hands each entry's name of the open stream to take, no more than
// kMostEntries of them, and closes the stream; returns how the read ended.
template <typename Take>
EntriesRead ReadEntries(DIR* stream, Take take) {
  size_t entries = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(stream);
    if (entry == nullptr || ++entries > kMostEntries) break;
    take(entry->d_name);
  }
  const EntriesRead read = entries > kMostEntries ? EntriesRead::kOverCap
                           : errno == 0           ? EntriesRead::kWhole
                                                  : EntriesRead::kFailed;
  closedir(stream);
  return read;
}

// A smaller directory (by the size the host gives it, some hundred entries)
// is scanned as before: cheap, and it holds no descriptor for a listing.
constexpr off_t kLargeDirectory = 16 * 1024;
// A directory is listed only from this many looks into it on: a run on one
// file looks a few times and never pays for setting up the notices (and for
// the host's wait when they are closed).
constexpr int kLooksBeforeListing = 8;
// A directory this large (by the size the host gives it, some tens of
// thousands of entries) is listed at the first look: a scan of it costs as
// much as the listing, and a run on one file looks several times.
constexpr off_t kHugeDirectory = 1024 * 1024;
// Trying this many bytes' worth of a huge directory's size in spellings
// costs about as much as listing it (an entry takes some 20 to 40 bytes of
// the size; a look for a missing name, about twice the time an entry's
// reading takes).
constexpr off_t kDirectoryBytesPerProbe = 64;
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

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether a change time can tell every later change: it lies before the
// clock the host stamps changes with, so a change from now on gets another.
bool Settled(const timespec& changed) {
  timespec now;
  if (clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) return false;
  return changed.tv_sec < now.tv_sec ||
         (changed.tv_sec == now.tv_sec && changed.tv_nsec < now.tv_nsec);
}

// A change time that never matches one the host gives.
constexpr timespec kNoTime = {0, -1};

int Letters(const std::string& name) {
  int letters = 0;
  for (const char c : name)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) ++letters;
  return letters;
}

}  // namespace

uint64_t DirectoryListing::UpperHash(std::string_view name) {
  // FNV-1a over the bytes with a to z upper-cased, as DosUpper does.
  uint64_t hash = 0xCBF29CE484222325ull;
  for (const char c : name) {
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    hash = (hash ^ static_cast<unsigned char>(upper)) * 0x100000001B3ull;
  }
  return hash;
}

DirectoryListing::~DirectoryListing() {
  if (notices_ >= 0) close(notices_);
}

void DirectoryListing::Forget() {
  whole_ = false;
  names_.Clear();
  if (watch_ >= 0) inotify_rm_watch(notices_, watch_);
  watch_ = -1;
}

void DirectoryListing::Count(std::string_view name, int step) {
  if (step > 0)
    names_.Add(UpperHash(name));
  else
    names_.Remove(UpperHash(name));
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
    // A read that left room for another notice of the longest name took
    // every notice there was: no second read to hear that none is left.
    if (got <= static_cast<ssize_t>(sizeof buffer - sizeof(inotify_event) - NAME_MAX - 1))
      return true;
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
  const EntriesRead read = ReadEntries(stream, [this](const char* name) { Count(name, 1); });
  if (read == EntriesRead::kOverCap) over_cap_.insert({device, inode});
  const bool read_whole = read == EntriesRead::kWhole;
  if (!read_whole) {
    Forget();
    return false;
  }
  device_ = device;
  inode_ = inode;
  whole_ = true;
  return true;
}

bool DirectoryListing::Snap(int at, const std::string& dir, const struct stat& info) {
  snapped_ = false;
  const bool settled = Settled(info.st_ctim);
  snapshot_.Clear();
  const int fd = openat(at, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* stream = fd < 0 ? nullptr : fdopendir(fd);
  if (stream == nullptr) {
    if (fd >= 0) close(fd);
    return false;
  }
  const bool read_whole = ReadEntries(stream, [this](const char* name) {
                            snapshot_.Add(UpperHash(name));
                          }) == EntriesRead::kWhole;
  if (!read_whole) {
    snapshot_.Clear();
    return false;
  }
  snapped_ = true;
  snap_device_ = info.st_dev;
  snap_inode_ = info.st_ino;
  // A snapshot of a directory changed within the clock's last tick answers
  // this look only.
  snap_changed_ = settled ? info.st_ctim : kNoTime;
  return true;
}

DirectoryListing::Answer DirectoryListing::FromSnapshot(int at, const std::string& dir,
                                                        const struct stat& info,
                                                        const std::string& upper) {
  const bool same = snapped_ && info.st_dev == snap_device_ && info.st_ino == snap_inode_ &&
                    SameTime(info.st_ctim, snap_changed_);
  if (!same && !Snap(at, dir, info)) return Answer::kUnknown;
  Checked(at, dir, Source::kSnapshot);
  return snapshot_.Contains(UpperHash(upper)) ? Answer::kPresent : Answer::kAbsent;
}

DirectoryListing::Answer DirectoryListing::Holds(int at, const std::string& dir,
                                                 const std::string& upper) {
  struct stat info;
  if (fstatat(at, dir.c_str(), &info, 0) != 0 || !S_ISDIR(info.st_mode)) return Answer::kUnknown;
  if (info.st_size < kLargeDirectory) {
    // A name of few spellings is tried in each rather than the directory
    // read again after every change.
    const bool snapped = snapped_ && info.st_dev == snap_device_ && info.st_ino == snap_inode_ &&
                         SameTime(info.st_ctim, snap_changed_);
    if (!snapped && Letters(upper) <= kMostProbedLetters &&
        (off_t{1} << Letters(upper)) * kDirectoryBytesPerProbe <= info.st_size)
      return Answer::kProbe;
    return FromSnapshot(at, dir, info, upper);
  }
  const bool same = whole_ && info.st_dev == device_ && info.st_ino == inode_;
  // Notices are read only once the directory changed since they last were.
  if (same && !SameTime(info.st_ctim, caught_)) {
    const bool settled = Settled(info.st_ctim);
    if (!CatchUp()) Forget();
    caught_ = settled ? info.st_ctim : kNoTime;
  }
  // Past the listing's cap a name's spellings are all there is to try: a
  // read of the whole directory for each name would cost far more.
  if (over_cap_.count({info.st_dev, info.st_ino}) != 0 &&
      Letters(upper) <= kMostProbedLettersOverCap)
    return Answer::kProbe;
  bool probed_enough = false;
  if ((!whole_ || !same) && info.st_size >= kLargeDirectory &&
      Letters(upper) <= kMostProbedLetters) {
    // Until the spellings tried cost about what a listing does: a run on
    // one file tries its few names' spellings and reads no directory of
    // some thousand entries, a long batch lists the directory once.
    int64_t& tried = probes_[{info.st_dev, info.st_ino}];
    tried += int64_t{1} << Letters(upper);
    if (tried < info.st_size / kDirectoryBytesPerProbe) return Answer::kProbe;
    probed_enough = true;
  }
  if (!whole_ || !same) {
    if (looks_.size() > kDirectoriesCounted) looks_.clear();
    if (probes_.size() > kDirectoriesCounted) probes_.clear();
    // A directory whose spellings cost a listing's worth is listed at once.
    if (!probed_enough && ++looks_[{info.st_dev, info.st_ino}] < kLooksBeforeListing &&
        info.st_size < kHugeDirectory)
      return FromSnapshot(at, dir, info, upper);
    snapped_ = false;
    snapshot_.Clear();
    if (!List(at, dir, info.st_dev, info.st_ino)) return Answer::kUnknown;
    if (!CatchUp()) {
      Forget();
      return Answer::kUnknown;
    }
    caught_ = kNoTime;
  }
  Checked(at, dir, Source::kListing);
  return names_.Contains(UpperHash(upper)) ? Answer::kPresent : Answer::kAbsent;
}

void DirectoryListing::TrustChecks(bool trust) {
  trust_ = trust;
  checked_ = Source::kNone;
}

void DirectoryListing::Checked(int at, const std::string& dir, Source source) {
  if (!trust_) return;
  checked_ = source;
  checked_at_ = at;
  checked_dir_ = dir;
}

DirectoryListing::Source DirectoryListing::Check(int at, const std::string& dir) {
  struct stat info;
  if (fstatat(at, dir.c_str(), &info, 0) != 0 || !S_ISDIR(info.st_mode)) return Source::kNone;
  if (snapped_ && info.st_dev == snap_device_ && info.st_ino == snap_inode_ &&
      SameTime(info.st_ctim, snap_changed_))
    return Source::kSnapshot;
  if (!whole_ || info.st_size < kLargeDirectory || info.st_dev != device_ || info.st_ino != inode_)
    return Source::kNone;
  if (!SameTime(info.st_ctim, caught_)) {
    const bool settled = Settled(info.st_ctim);
    if (!CatchUp()) {
      Forget();
      return Source::kNone;
    }
    caught_ = settled ? info.st_ctim : kNoTime;
  }
  return Source::kListing;
}

DirectoryListing::Answer DirectoryListing::Kept(int at, const std::string& dir,
                                                const std::string& upper) {
  const bool checked =
      trust_ && checked_ != Source::kNone && checked_at_ == at && checked_dir_ == dir;
  const Source source = checked ? checked_ : Check(at, dir);
  if (!checked) Checked(at, dir, source);
  if (source == Source::kNone) return Answer::kUnknown;
  const HashMultiset& names = source == Source::kSnapshot ? snapshot_ : names_;
  return names.Contains(UpperHash(upper)) ? Answer::kPresent : Answer::kAbsent;
}

}  // namespace platform
