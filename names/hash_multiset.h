// A multiset of 64-bit hashes in one flat table (open addressing, linear
// probing), 16 bytes or less per element: small enough to hold the names of
// a directory of millions of entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class HashMultiset {
 public:
  // Adds one copy of hash.
  void Add(uint64_t hash);
  // Removes one copy of hash, when there is one.
  void Remove(uint64_t hash);
  // Returns whether a copy of hash is held.
  bool Contains(uint64_t hash) const;
  // Removes everything and gives the memory back.
  void Clear();
  // Returns how many copies are held.
  size_t size() const { return size_; }

 private:
  // The slot hash's probe starts at.
  size_t Home(uint64_t key) const;
  void Grow();

  std::vector<uint64_t> slots_;  // 0: empty; a hash of 0 is held as 1
  size_t size_ = 0;
};

}  // namespace platform
