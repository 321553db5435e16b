// Directory listings on Windows: none are kept, as the host finds a name
// without regard to case by itself, and so answers a look for a missing one
// without a scan.
#include "names/directory_listing.h"

namespace platform {

DirectoryListing::~DirectoryListing() = default;

DirectoryListing::Answer DirectoryListing::Holds(int, const std::string&, const std::string&) {
  return Answer::kUnknown;
}

DirectoryListing::Answer DirectoryListing::Kept(int, const std::string&, const std::string&) {
  return Answer::kUnknown;
}

void DirectoryListing::TrustChecks(bool trust) {
  trust_ = trust;
}

}  // namespace platform
