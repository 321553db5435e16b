// The PC text palette on an ANSI terminal: colour pairs as SGR sequences.
#pragma once

#include <cstdint>
#include <string>

#include "console/screen.h"

namespace platform {

// Returns the SGR parameter of a PC foreground 0-15 (30-37, 90-97).
int ForegroundSgr(int foreground);
// Returns the SGR parameter of a PC background 0-15 (40-47; 8-15 show as the
// value less 8).
int BackgroundSgr(int background);

// Appends to out the full SGR sequence that sets a pair from any previous
// pen: reset, blink for foregrounds 16-31, foreground, background.
void AppendSgr(std::string& out, Colours colours);

}  // namespace platform
