// Draws what a terminal emulator shows as an SVG picture: the cells in the
// PC's 16 colours, blinking cells blinking, and the cursor.
#pragma once

#ifdef KLOVET_HAVE_VTERM

#include <string>

#include "support/vterm_screen.h"

namespace testing_support {

std::string ScreenSvg(const EmulatedTerminal& terminal, int rows, int columns);

}  // namespace testing_support

#endif  // KLOVET_HAVE_VTERM
