#include "names/hash_multiset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

namespace platform {
namespace {

TEST(HashMultiset, AgreesWithACountOfEveryHash) {
  // Random adds and removes over few distinct hashes (copies, long probe
  // runs across the table's end, growth), 0 among them; each answer is
  // checked against plain counts.
  std::mt19937_64 random(29);
  HashMultiset set;
  std::map<uint64_t, int> counts;
  for (int step = 0; step < 200000; ++step) {
    const uint64_t hash = random() % 3000 * 0x100000000ull * (step % 7 == 0 ? 0 : 1);
    if (random() % 3 != 0) {
      set.Add(hash);
      ++counts[hash];
    } else {
      set.Remove(hash);
      if (counts[hash] > 0) --counts[hash];
    }
    const uint64_t probe = random() % 3000 * 0x100000000ull;
    ASSERT_EQ(set.Contains(probe), counts[probe] > 0) << step;
  }
  size_t held = 0;
  for (const auto& [hash, count] : counts) {
    EXPECT_EQ(set.Contains(hash), count > 0) << hash;
    held += static_cast<size_t>(count);
  }
  EXPECT_EQ(set.size(), held);
  set.Clear();
  EXPECT_FALSE(set.Contains(0));
  EXPECT_EQ(set.size(), 0u);
}

TEST(HashMultiset, RemovingFromAnEmptySetDoesNothing) {
  HashMultiset set;
  set.Remove(5);
  EXPECT_FALSE(set.Contains(5));
  set.Add(5);
  set.Remove(6);
  EXPECT_TRUE(set.Contains(5));
}

}  // namespace
}  // namespace platform
