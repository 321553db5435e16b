// Which upper-cased names a directory holds, read once and then kept up to
// date by the host's notices of every entry made, removed or moved there, so
// that asking a large directory for a name it lacks needs no scan.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "names/hash_multiset.h"

namespace platform {

// A name with at most this many letters has at most 256 spellings that
// differ in case only.
constexpr int kMostProbedLetters = 8;
// In a directory past the listing's cap a name of up to this many letters is
// tried in its spellings (at most 65,536 looks, far less than reading some
// million entries); a longer one is scanned for.
constexpr int kMostProbedLettersOverCap = 16;

class DirectoryListing {
 public:
  enum class Answer {
    kAbsent,   // no entry has this name without regard to case
    kPresent,  // an entry may have it: the caller scans for its spelling
    kUnknown,  // no listing could be kept here: the caller scans
    kProbe,    // a huge directory and few spellings: the caller tries each
  };

  DirectoryListing() = default;
  ~DirectoryListing();
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;

  // Returns the hash of name upper-cased, as the listing keeps it.
  static uint64_t UpperHash(std::string_view name);

  // Whether the directory `dir` (a path from the directory open as `at`, "."
  // for that one) holds an entry whose upper-cased name is `upper`. Lists
  // the directory when it is not the one listed last and has been looked
  // into often. Only large directories on local file systems are listed,
  // where every change is noticed. In a huge directory not listed already,
  // a name of few letters (kMostProbedLetters) is kProbe: trying each of
  // its spellings costs less than reading the directory.
  Answer Holds(int at, const std::string& dir, const std::string& upper);

  // Whether the directory holds upper, answered from its listing or snapshot
  // where one is still valid, without reading the directory; kUnknown where
  // none is. While checks are trusted, a directory is checked once.
  Answer Kept(int at, const std::string& dir, const std::string& upper);
  // Trusts one check of a directory for the looks that follow, while the
  // caller changes nothing there; turning it off forgets the check.
  void TrustChecks(bool trust);
  // Whether checks are trusted now.
  bool Trusting() const { return trust_; }

 private:
  // Lists the directory with this identity afresh; false when it cannot be kept.
  bool List(int at, const std::string& dir, dev_t device, ino_t inode);
  // Applies the notices waiting; false when the listing is no longer whole.
  bool CatchUp();
  // Answers from the names of a directory not listed, read once and kept
  // while its identity and change time stay those of info.
  Answer FromSnapshot(int at, const std::string& dir, const struct stat& info,
                      const std::string& upper);
  // Reads the directory's names into the snapshot; false when it cannot.
  bool Snap(int at, const std::string& dir, const struct stat& info);
  void Count(std::string_view name, int step);
  // What answers for a directory checked while checks are trusted.
  enum class Source { kNone, kSnapshot, kListing };
  // Notes that the directory was found valid in source, where checks are trusted.
  void Checked(int at, const std::string& dir, Source source);
  // Checks which of the kept names are still valid for the directory.
  Source Check(int at, const std::string& dir);
  void Forget();

  int notices_ = -1;  // the notification descriptor
  int watch_ = -1;
  bool whole_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  // How often each large directory was looked into without a listing.
  std::map<std::pair<dev_t, ino_t>, int> looks_;
  // How many spellings were tried in each huge directory without a listing.
  std::map<std::pair<dev_t, ino_t>, int64_t> probes_;
  // The directories found to hold more entries than a listing may keep.
  std::set<std::pair<dev_t, ino_t>> over_cap_;
  // The hashes of the entries' upper-cased names.
  HashMultiset names_;
  // The change time the notices were last caught up at.
  timespec caught_ = {};
  // The names of the directory read last without notices, and the identity
  // and change time it had just before the read.
  HashMultiset snapshot_;
  bool snapped_ = false;
  dev_t snap_device_ = 0;
  ino_t snap_inode_ = 0;
  timespec snap_changed_ = {};
  // The directory checked last while checks are trusted, and what answers.
  bool trust_ = false;
  Source checked_ = Source::kNone;
  int checked_at_ = -1;
  std::string checked_dir_;
};

}  // namespace platform
