// DOS names on a POSIX host: each component matched by the spelling given,
// in upper case, else by a scan of its directory without regard to case.
#include "names/dos_name.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/failure.h"
#include "names/dos_name_host.h"
#include "names/drive_letter.h"
#include "names/entry_attributes-posix.h"

namespace platform {
namespace {

using MetKey = MetNames::Key;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

struct Match {
  std::string name;
  int error;            // 0 found, ENOENT none, else why the directory could not be read
  int attributes = -1;  // the DOS attribute bits a look at the entry itself gave
};

// The first spelling of upper that differs from it in the case of its
// letters only and names an entry of listed (a path from the directory open
// as `at`): each is tried in byte order, upper case first, but for upper
// itself and typed, which were looked for already.
Match ProbeSpellings(int at, const std::string& listed, const std::string& upper,
                     const std::string& typed) {
  std::vector<size_t> letters;
  for (size_t i = 0; i < upper.size(); ++i)
    if (upper[i] >= 'A' && upper[i] <= 'Z') letters.push_back(i);
  std::string spelling = upper;
  const size_t count = letters.size();
  for (uint32_t lower = 1; lower < (1u << count); ++lower) {
    // The first letter is the highest bit, so the spellings come in byte order.
    for (size_t bit = 0; bit < count; ++bit) {
      const char c = upper[letters[bit]];
      spelling[letters[bit]] =
          (lower >> (count - 1 - bit)) & 1 ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (spelling == typed) continue;
    struct stat found;
    if (fstatat(at, Join(listed, spelling).c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0)
      return {spelling, 0};
    if (errno != ENOENT) return {"", errno};
  }
  return {"", ENOENT};
}

// The entry of listed (a path from the directory open as `at`) spelt as
// component is in lower case, where that differs from it.
Match FindLowerSpelling(int at, const std::string& listed, const std::string& component) {
  const std::string lower = DosLower(component);
  struct stat exact;
  if (lower == component || lower == DosUpper(component)) return {"", ENOENT};
  if (fstatat(at, Join(listed, lower).c_str(), &exact, AT_SYMLINK_NOFOLLOW) == 0) return {lower, 0};
  return {"", errno == ENAMETOOLONG ? ENAMETOOLONG : ENOENT};
}

// The entry of dir (a path taken from the directory open as `at`, "" for
// that directory itself) that equals component without regard to case: the
// spelling as given wins, then its upper-case DOS spelling, else the first
// match in byte order. The listing kept of the directory, where one is
// kept, answers a look for a name it lacks once neither spelling is there,
// so a name that is there never needs the listing; in a huge directory a
// name of few letters is looked for in each of its spellings instead. Only
// the spellings as given, in upper and in lower case are looked for with
// Spellings::kExact, where the listing does not answer.
Match FindInDirectory(std::optional<DirectoryListing>& kept, int at, const std::string& dir,
                      const std::string& component, Spellings spellings) {
  const std::string listed = dir.empty() ? "." : dir;
  const std::string wanted = DosUpper(component);
  // While one check of the directory is trusted, a name its kept names lack
  // needs no look at all.
  if (kept && kept->Trusting() &&
      kept->Kept(at, listed, wanted) == DirectoryListing::Answer::kAbsent)
    return {"", ENOENT};
  int missed = ENOENT;  // why the last exact look found nothing
  for (const std::string* spelling : {&component, &wanted}) {
    // A name typed in upper case is looked for once.
    if (spelling == &wanted && wanted == component) break;
    struct stat exact;
    if (fstatat(at, Join(listed, *spelling).c_str(), &exact, AT_SYMLINK_NOFOLLOW) == 0)
      return {*spelling, 0, S_ISLNK(exact.st_mode) ? -1 : DosAttributesOf(exact.st_mode)};
    missed = errno;
    if (missed == ENAMETOOLONG) return {"", ENAMETOOLONG};
  }
  if (spellings == Spellings::kExact) return FindLowerSpelling(at, listed, component);
  if (kept) {
    switch (kept->Holds(at, listed, wanted)) {
      case DirectoryListing::Answer::kAbsent:
        return {"", ENOENT};
      case DirectoryListing::Answer::kProbe:
        if (missed != ENOENT) return {"", missed};
        return ProbeSpellings(at, listed, wanted, component);
      case DirectoryListing::Answer::kPresent:
      case DirectoryListing::Answer::kUnknown:
        break;
    }
  }
  const int listing = openat(at, listed.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* stream = listing < 0 ? nullptr : fdopendir(listing);
  if (stream == nullptr) {
    const int error = errno;
    if (listing >= 0) close(listing);
    return {"", error == ENOENT ? ENOTDIR : error};
  }
  std::string best;
  bool found = false;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(stream);
    if (entry == nullptr) break;
    std::string_view name = entry->d_name;
    if (name.size() != wanted.size() || DosUpper(std::string(name)) != wanted) continue;
    if (!found || name < best) best = name;
    found = true;
  }
  // A directory that could not be read to its end is no proof of absence.
  const int read_error = errno;
  closedir(stream);
  if (read_error != 0) return {"", read_error};
  return found ? Match{best, 0} : Match{"", ENOENT};
}

// The name without its drive letter, and whether the drive exists; raises the
// failure of a floppy drive. A drive part that is no letter is part of the name.
struct NameOnDrive {
  std::string rest;
  bool known;
};

NameOnDrive WithoutDrive(const std::string& dos_name) {
  const DrivePart drive = SplitDrive(dos_name);
  if (!IsDriveLetter(drive.letter)) return {dos_name, true};
  if (IsFloppy(drive.letter)) Fail(FailureNumber::kDiskNotReady);
  return {std::string(drive.rest), drive.letter == 'C'};
}

// The current directory's own path, or "" when it cannot be told.
std::string CurrentPath() {
  std::string current(256, '\0');
  while (getcwd(current.data(), current.size()) == nullptr) {
    if (errno != ERANGE) return "";
    current.assign(current.size() * 2, '\0');
  }
  current.resize(current.find('\0'));
  return current;
}

}  // namespace

SavedCurrentDirectory::SavedCurrentDirectory() : fd_(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

SavedCurrentDirectory::~SavedCurrentDirectory() {
  if (fd_ < 0) return;
  if (fchdir(fd_) != 0) {
    // Nothing to go back to: the directory is gone.
  }
  close(fd_);
}

NameStart StartOfName(const std::string& dos_name) {
  const NameOnDrive drive = WithoutDrive(dos_name);
  if (!drive.known) return {"", "", ENOTDIR};
  if (drive.rest.empty()) return {"", "", ENOENT};
  return {IsSeparator(drive.rest[0]) ? "/" : "", drive.rest, 0};
}

std::string JoinHostPath(const std::string& dir, const std::string& name) {
  return Join(dir, name);
}

bool IsHostDirectory(const std::string& path) {
  struct stat info;
  return stat(path.empty() ? "." : path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int NotDirectoryError(const std::string& path) {
  return IsHostDirectory(path) ? 0 : ENOTDIR;
}

int MissingDirectoryError() {
  return ENOTDIR;
}

bool SameHostFile(const std::string& a, const std::string& b) {
  struct stat one, other;
  return stat(a.c_str(), &one) == 0 && stat(b.c_str(), &other) == 0 && one.st_dev == other.st_dev &&
         one.st_ino == other.st_ino;
}

// A relative path is taken from the current directory's own path, so that
// a name met in one current directory never spells a new name in another;
// unchanged when the current directory cannot be told.
std::string DosNames::MetDirectory(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  const std::string current = current_stays_ && !current_.empty() ? current_ : CurrentPath();
  if (current_stays_) current_ = current;
  if (current.empty()) return path;
  return path.empty() ? current : Join(current, path);
}

void DosNames::CurrentDirectoryStays(bool stays) {
  current_stays_ = stays;
  current_.clear();
}

HostName DosNames::NameOnPath(const std::string& path, const std::string& component) {
  return NameIn(AT_FDCWD, path, MetDirectory(path), component);
}

HostName DosNames::ResolveIn(int dir_fd, const std::string& dir_path, const std::string& component,
                             Spellings spellings) {
  if (component.empty() || component == "." || component == "..")
    return {component.empty() ? "." : component, true, 0};
  return NameIn(dir_fd, "", MetDirectory(dir_path), component, spellings);
}

HostName DosNames::FindEntry(int at, const std::string& dir, const std::string& component,
                             Spellings spellings) {
  const Match match = FindInDirectory(listing_, at, dir, component, spellings);
  if (match.error == ENOENT) return {"", false, 0};
  return {match.name, match.error == 0, match.error, match.attributes};
}

void DosNames::KeepListings(bool keep) {
  if (!keep) {
    listing_.reset();
    KeepDirectory({});
  } else if (!listing_) {
    listing_.emplace();
  }
}

DosNames::~DosNames() {
  if (kept_.fd >= 0) close(kept_.fd);
}

void DosNames::TrustListingChecks(bool trust) {
  if (listing_) listing_->TrustChecks(trust);
}

KeptDirectory DosNames::TakeDirectory(const std::string& path) {
  if (kept_.fd < 0 || kept_.path != path) return {};
  KeptDirectory taken = kept_;
  kept_ = {};
  return taken;
}

void DosNames::KeepDirectory(const KeptDirectory& directory) {
  if (kept_.fd >= 0) close(kept_.fd);
  kept_ = {};
  if (!listing_) {
    if (directory.fd >= 0) close(directory.fd);
    return;
  }
  kept_ = directory;
}

}  // namespace platform
