// What the two hosts' terminal files share: the environment's asks and the
// host's coarse clock.
#pragma once

#include <cstdint>

namespace platform {

// Returns the host's monotonic clock in milliseconds, read cheaply.
int64_t CoarseNowMs();

// Returns whether NO_COLOR is set and not empty, which asks for no colour.
bool ColourRefused();

// Returns whether TERM is "dumb", which asks for nothing to be drawn.
bool TermIsDumb();

}  // namespace platform
