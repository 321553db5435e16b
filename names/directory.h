// The directory that holds a run's files, opened once: the input, its backup
// and the work file are all named in it, so that renaming directories during
// the run cannot move any of them elsewhere.
#pragma once

#include <map>
#include <string>

#include "host/host_error.h"
#include "names/dos_name.h"

namespace platform {

// A DOS name split before its last component: the directory part (with its
// drive and last separator, "" when there is none) and the component.
struct DosPlace {
  std::string directory;
  std::string component;
};
DosPlace SplitDosName(const std::string& dos_name);

class Directory {
 public:
  // Opens the directory of DOS name's last component (the current directory
  // when the name has no directory part), whose entries are named through
  // names. Throws kDiskNotReady for a floppy drive, kPathNotFound for a
  // missing directory, else the host's failure.
  Directory(DosNames& names, const std::string& dos_name);
  ~Directory();
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  // The descriptor the run's names are taken relative to.
  int fd() const { return fd_; }
  // The host path of the directory, as DosNames::Resolve gives it; "" for
  // the current directory.
  const std::string& path() const { return path_; }
  // The host name of DOS component in this directory: the entry it matches
  // without regard to case, else the name a new entry gets. Throws the
  // failure of a directory that cannot be read, as met at step.
  HostName Find(const std::string& dos_component, HostStep step) const;
  // The host name of DOS component as this run's last look found it, where
  // it found an entry; else looks as Find does.
  HostName Known(const std::string& dos_component, HostStep step) const;
  // Looks as Find does, for a name none of the run's own moves ever gives a
  // spelling of (the work file's): once a look without regard to case found
  // no entry, the looks while the directory stays the one of the run's
  // files try its exact spellings only. Throws as Find does.
  HostName FindSearchedOnce(const std::string& dos_component, HostStep step) const;
  // Forgets that a name spelt as name is without regard to case was searched
  // for in vain, so that the next look searches again: for the names a run
  // opens or makes.
  void ForgetSearch(const std::string& name) const;
  // Trusts one check of the directory's kept names for the looks that
  // follow, while the run changes nothing in it; off forgets the check.
  void TrustListingChecks(bool trust) const { names_.TrustListingChecks(trust); }

 private:
  // Takes the descriptor kept from the run's last file where it is still
  // this directory's; false when there is none.
  bool TakeKept();

  DosNames& names_;
  // Records the entry a look found, or that it found none.
  void Found(const std::string& dos_component, const HostName& host) const;

  // The descriptor as kept from the run's last file, fd -1 when opened anew,
  // with the names searched for in vain meanwhile.
  mutable KeptDirectory kept_;
  // The entries the run's looks found, by DOS component.
  mutable std::map<std::string, HostName> found_;
  int fd_ = -1;
  std::string path_;  // as ResolveDosName names it; "" for the current directory
};

// Trusts one check of a directory's kept names while it lives, for looks
// between which the run changes nothing in the directory.
class TrustedListingChecks {
 public:
  explicit TrustedListingChecks(const Directory& directory) : directory_(directory) {
    directory_.TrustListingChecks(true);
  }
  ~TrustedListingChecks() { directory_.TrustListingChecks(false); }
  TrustedListingChecks(const TrustedListingChecks&) = delete;
  TrustedListingChecks& operator=(const TrustedListingChecks&) = delete;

 private:
  const Directory& directory_;
};

}  // namespace platform
