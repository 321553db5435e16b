// Files for fault tests: BASIC text that tells its owner, large files made
// in blocks, digests and directory listings to prove nothing changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// Lines that keep, cut and drop, each naming owner; and what klovet makes
// of them.
std::string OwnedBasic(const std::string& owner, int lines);
std::string OwnedBasicFiltered(const std::string& owner, int lines);

// Writes size bytes made of block repeated (the last copy cut).
void WriteRepeated(const std::string& path, const std::string& block, int64_t size);

// A digest of a regular file's bytes (0 for a missing file or another kind).
uint64_t FileDigest(const std::string& path);

// The names in a directory, sorted.
std::vector<std::string> Names(const std::string& directory);

// Every name in directory with a digest of its bytes: equal before and after
// a run that must change nothing.
std::vector<std::pair<std::string, uint64_t>> Snapshot(const std::string& directory);

}  // namespace testing_support
