// DOS names on the host: drive letters, '\' and '/', names matched without
// regard to case, and the host names this run has already met.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "names/directory_listing.h"

namespace platform {

struct HostName {
  std::string path;  // the host path to hand to the system
  bool exists;       // the last component names an existing entry
  int error;         // 0, or the errno that stands for why the name has no host path
  // The entry's DOS attribute bits where the look that found it learnt them
  // (not through a symbolic link), else -1.
  int attributes = -1;
};

// How many host names DosNames keeps from the names it met; the oldest are
// forgotten first.
constexpr size_t kMetNamesKept = 256;

// The host names of the last kMetNamesKept names met, by host directory and
// upper-cased component.
class MetNames {
 public:
  using Key = std::pair<std::string, std::string>;

  // Returns the host name met for key, or nullptr.
  const std::string* Find(const Key& key) const;
  // Notes the host name of key, forgetting the oldest when there are too many.
  void Note(const Key& key, const std::string& host_name);

 private:
  std::map<Key, std::string> names_;
  std::deque<std::map<Key, std::string>::iterator> order_;  // oldest first
};

// A directory's descriptor kept from one of a run's files to the next, with
// the host path it was opened by and its identity.
struct KeptDirectory {
  std::string path;
  int fd = -1;
  uint64_t device = 0;
  uint64_t inode = 0;
  // The DOS names (upper case) found under no spelling at all by a look
  // without regard to case while the descriptor was kept.
  std::set<std::string> searched_absent;
};

// How far a look for a component goes: every spelling without regard to
// case, or only the exact ones (as given, in upper and in lower case).
enum class Spellings { kAny, kExact };

// The DOS names of a program: the host names it has met, and the resolving
// of DOS names through them.
class DosNames {
 public:
  DosNames() = default;
  ~DosNames();
  DosNames(const DosNames&) = delete;
  DosNames& operator=(const DosNames&) = delete;

  // Resolves a DOS name to its host path. Each component is the entry spelled
  // exactly so, else the one spelled in upper case, else the first in byte
  // order that matches without regard to case. Drives A and B never hold a
  // disk: a name on them throws kDiskNotReady, DOS's critical error. Other
  // letters than A, B and C do not exist (ENOTDIR, as a path not found). A
  // missing directory on the path is ENOTDIR; a missing last component is no
  // error (exists false) and gets the host name this run met for it before in
  // that directory (for a relative name, from the same current directory), or
  // its lower-case form.
  HostName Resolve(const std::string& dos_name);

  // Resolves one component in the directory open as dir_fd, whose host path
  // as Resolve gives it ("" for the current directory) is dir_path: returns
  // the host name of the entry it matches, else the name a new entry gets.
  // An empty component names the directory itself.
  // With Spellings::kExact, only the exact spellings are looked up.
  HostName ResolveIn(int dir_fd, const std::string& dir_path, const std::string& component,
                     Spellings spellings = Spellings::kAny);

  // Returns whether both DOS names lead to one existing host file.
  bool SameFile(const std::string& a, const std::string& b);

  // Keeps a listing of the directory looked in last, followed through a
  // notification descriptor, so that a look for a name it lacks needs no
  // scan. Off at first, so that a caller of the procedure library finds no
  // descriptor of the library left open between calls; the tool turns it
  // on. Turning it off closes the descriptor.
  void KeepListings(bool keep);

  // Trusts one check of a kept listing for the looks that follow, while the
  // caller changes nothing in the directory; off forgets the check.
  void TrustListingChecks(bool trust);

  // Hands over the directory descriptor kept for host path (fd -1 when none
  // is kept for it); the caller then owns it.
  KeptDirectory TakeDirectory(const std::string& path);
  // Keeps a directory's descriptor for the next file while listings are
  // kept, closing the one kept before; else closes it.
  void KeepDirectory(const KeptDirectory& directory);

  // Told that the program never changes its current directory, notes the
  // current directory's path at the first relative name met and keeps it,
  // for the met names of relative names, instead of asking the host at
  // every name. Off at first, as a caller of the procedure library may
  // change its directory between calls; the tool turns it on.
  void CurrentDirectoryStays(bool stays);

 private:
  // Returns the host name of component in dir (a path from the directory
  // open as at): the entry it matches, else the name met for it in met_dir
  // before, else its lower-case form.
  HostName NameIn(int at, const std::string& dir, const std::string& met_dir,
                  const std::string& component, Spellings spellings = Spellings::kAny);
  // Returns the host name of component in the directory at host path (""
  // for the current one), as Resolve meets it on the way.
  HostName NameOnPath(const std::string& path, const std::string& component);
  // Returns the entry of component in dir (a path from the directory open as
  // at): its host name and exists, none (exists false), or the error of a
  // directory that could not be read.
  HostName FindEntry(int at, const std::string& dir, const std::string& component,
                     Spellings spellings);

  // The directory the met names of a host path are kept under (for a
  // relative path, taken from the current directory's own path).
  std::string MetDirectory(const std::string& path);

  MetNames met_;
  // The entry the last look found, by directory and component as typed, so
  // that the look that usually follows at once (a file's attributes, then
  // its open) asks the host once; the next look of that name takes it.
  std::optional<std::pair<MetNames::Key, std::string>> just_found_;
  std::optional<DirectoryListing> listing_;
  KeptDirectory kept_;
  bool current_stays_ = false;
  std::string current_;  // the current directory's path, once noted; "" none
};

// Notes the host's current directory and makes it current again when it
// goes out of scope, also when DOS cannot name it.
class SavedCurrentDirectory {
 public:
  SavedCurrentDirectory();
  ~SavedCurrentDirectory();
  SavedCurrentDirectory(const SavedCurrentDirectory&) = delete;
  SavedCurrentDirectory& operator=(const SavedCurrentDirectory&) = delete;

 private:
  int fd_;
};

// Upper-cases the bytes a to z, nothing else.
std::string DosUpper(std::string text);
// Lower-cases the bytes A to Z, nothing else.
std::string DosLower(std::string text);

}  // namespace platform
