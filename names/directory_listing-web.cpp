// The web host has no notices of a directory's changes: no listing is kept,
// and every caller scans the directory for the name it asks about.
#include "names/directory_listing.h"

namespace platform {

uint64_t DirectoryListing::UpperHash(std::string_view name) {
  // FNV-1a over the bytes with a to z upper-cased, as the POSIX host's.
  uint64_t hash = 0xCBF29CE484222325ull;
  for (const char c : name) {
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    hash = (hash ^ static_cast<unsigned char>(upper)) * 0x100000001B3ull;
  }
  return hash;
}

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
