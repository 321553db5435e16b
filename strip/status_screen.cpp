// Placeholder until the display is drawn: every step does nothing.
#include "strip/status_screen.h"

namespace strip {

void ShowUsage() {}
void DrawStartScreen(const std::string&) {}
void ShowNotFound() {}
void DrawStatusRow(int64_t) {}
void ShowPosition(int64_t) {}
void ShowProgress(int64_t, int64_t) {}
void ShowDropped(int64_t) {}
void FinishScreen() {}

}  // namespace strip
