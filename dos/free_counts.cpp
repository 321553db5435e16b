// Free space in DOS's three 16-bit counts.
#include "dos/free_counts.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr uint64_t kMaxCount = 0xFFFF;
constexpr uint64_t kPairWindow = 64;

void TryPair(uint64_t first, uint64_t room, uint64_t y, FreeCounts& best) {
  const uint64_t z = room / y;
  if (z <= kMaxCount && first * y * z > best.product()) best = {first, y, z};
}

uint64_t SquareRoot(uint64_t n) {
  uint64_t root = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
  while (root * root > n) --root;
  while ((root + 1) * (root + 1) <= n) ++root;
  return root;
}

// Two counts whose product comes close to `room` without passing it: a few
// pairs from the smallest first count that lets the second fit, and a few
// from the most even split.
void BestPair(uint64_t first, uint64_t room, FreeCounts& best) {
  if (room <= kMaxCount) return TryPair(first, room, room == 0 ? 1 : room, best);
  if (room / kMaxCount >= kMaxCount) return TryPair(first, kMaxCount * kMaxCount, kMaxCount, best);
  const uint64_t low = (room + kMaxCount - 1) / kMaxCount;
  const uint64_t even = std::min(SquareRoot(room), kMaxCount);
  for (uint64_t y = low; y <= even && y < low + kPairWindow; ++y) TryPair(first, room, y, best);
  for (uint64_t y = even; y >= low && y + kPairWindow > even; --y) TryPair(first, room, y, best);
}

}  // namespace

FreeCounts FillFreeCounts(uint64_t free_bytes) {
  if (free_bytes / kMaxCount / kMaxCount >= kMaxCount) return {kMaxCount, kMaxCount, kMaxCount};
  FreeCounts best{512, 1, 0};
  for (uint64_t x = 1; x <= kMaxCount && best.product() != free_bytes; ++x) {
    if (x * kMaxCount * kMaxCount <= best.product()) continue;
    BestPair(x, free_bytes / x, best);
  }
  return best;
}

}  // namespace platform
