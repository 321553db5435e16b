// The PC text palette on an ANSI terminal: colour pairs as SGR sequences.
#pragma once

#include <cstdint>
#include <string>

#include "platform/screen.h"

namespace platform {

// The SGR parameter of a PC foreground 0-15 (30-37, 90-97) and of a PC
// background 0-15 (40-47; 8-15 show as the value less 8).
int ForegroundSgr(int foreground);
int BackgroundSgr(int background);

// Appends the full SGR sequence that sets a pair from any previous pen:
// reset, blink for foregrounds 16-31, foreground, background.
void AppendSgr(std::string& out, Colours colours);

}  // namespace platform
