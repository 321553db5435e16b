// What the hosts' terminal files share: the environment's asks, the host's
// coarse clock, and what the ANSI renderer (terminal_ansi.cpp) asks of the
// POSIX and web hosts.
#pragma once

#include <cstdint>

namespace platform {

// Returns the host's monotonic clock in milliseconds, read cheaply.
int64_t CoarseNowMs();

// Returns whether NO_COLOR is set and not empty, which asks for no colour.
bool ColourRefused();

// Returns whether TERM is "dumb", which asks for nothing to be drawn.
bool TermIsDumb();

// Has the host tell the renderer when the terminal's size changes.
void WatchTerminalResize();

// Returns whether the terminal's size changed since the last call.
bool TerminalResized();

// Returns whether standard output is the terminal the model is shown on.
bool StandardOutputIsTerminal();

}  // namespace platform
