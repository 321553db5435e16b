// The host calls behind the wait for a key after the last failure report.
#pragma once

namespace platform {

// Returns whether a person can answer at the console: standard input and
// output are the console, and this process may read it now.
bool KeyCanBeAwaited();

// Empties the type-ahead and waits for one key press at the console.
void WaitForKey();

}  // namespace platform
