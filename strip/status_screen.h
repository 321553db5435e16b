// The status display of a run: every step that puts something on the screen.
#pragma once

#include <cstdint>
#include <string>

namespace strip {

// The three lines of usage at the terminal's own cursor.
void ShowUsage();
// Clears the screen and draws banner, rules, labels, credits, notice, date and name.
void DrawStartScreen(const std::string& fileName);
// Tone and the blinking "File Not Found".
void ShowNotFound();
// The empty bar track and the file size.
void DrawStatusRow(int64_t fileSize);
// Called after every line read; cheap when the shown value did not change.
void ShowPosition(int64_t readBlocks);
void ShowProgress(int64_t readBlocks, int64_t fileSize);
// Called for every dropped line with its ordinal.
void ShowDropped(int64_t remCount);
// Sends the last state to the terminal, puts its cursor where the screen's
// cursor stands and resets its pen. Called at every exit, before the failure
// report is written.
void FinishScreen();

}  // namespace strip
