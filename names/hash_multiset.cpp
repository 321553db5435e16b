#include "names/hash_multiset.h"

namespace platform {
namespace {

constexpr size_t kFirstCapacity = 1024;

uint64_t Key(uint64_t hash) {
  return hash == 0 ? 1 : hash;
}

}  // namespace

size_t HashMultiset::Home(uint64_t key) const {
  // The high bits of a multiplied key spread even a poor hash.
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
}

void HashMultiset::Grow() {
  std::vector<uint64_t> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? kFirstCapacity : old.size() * 2, 0);
  const size_t mask = slots_.size() - 1;
  for (const uint64_t key : old) {
    if (key == 0) continue;
    size_t at = Home(key);
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = key;
  }
}

void HashMultiset::Add(uint64_t hash) {
  // At most half full, so that probes stay short.
  if ((size_ + 1) * 2 > slots_.size()) Grow();
  const uint64_t key = Key(hash);
  const size_t mask = slots_.size() - 1;
  size_t at = Home(key);
  while (slots_[at] != 0) at = (at + 1) & mask;
  slots_[at] = key;
  ++size_;
}

bool HashMultiset::Contains(uint64_t hash) const {
  if (slots_.empty()) return false;
  const uint64_t key = Key(hash);
  const size_t mask = slots_.size() - 1;
  for (size_t at = Home(key); slots_[at] != 0; at = (at + 1) & mask)
    if (slots_[at] == key) return true;
  return false;
}

void HashMultiset::Remove(uint64_t hash) {
  if (slots_.empty()) return;
  const uint64_t key = Key(hash);
  const size_t mask = slots_.size() - 1;
  size_t hole = Home(key);
  while (slots_[hole] != key) {
    if (slots_[hole] == 0) return;
    hole = (hole + 1) & mask;
  }
  // Later keys of the run move back into the hole when their home allows,
  // so that no probe meets an empty slot before its key.
  for (size_t next = (hole + 1) & mask; slots_[next] != 0; next = (next + 1) & mask) {
    const size_t home = Home(slots_[next]);
    const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    if (stays) continue;
    slots_[hole] = slots_[next];
    hole = next;
  }
  slots_[hole] = 0;
  --size_;
}

void HashMultiset::Clear() {
  std::vector<uint64_t>().swap(slots_);
  size_ = 0;
}

}  // namespace platform
