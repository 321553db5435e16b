// The web host has no notices of a directory's changes: no listing is kept,
// and every caller scans the directory for the name it asks about.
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
