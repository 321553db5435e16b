// Free space in DOS's three 16-bit counts: bytes per sector, sectors per
// cluster and clusters.
#pragma once

#include <cstdint>

namespace platform {

struct FreeCounts {
  uint64_t bytes_per_sector, sectors_per_cluster, clusters;
  uint64_t product() const { return bytes_per_sector * sectors_per_cluster * clusters; }
};

// Returns three 16-bit counts whose product never exceeds the free bytes
// and comes as close to them as the search finds.
FreeCounts FillFreeCounts(uint64_t free_bytes);

}  // namespace platform
