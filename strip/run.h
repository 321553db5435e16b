// One run of the tool: the name, the filter loop into the work file, the swap.
#pragma once

#include <cstdint>
#include <string>

#include "strip/comment_filter.h"
#include "strip/step_locations.h"

namespace platform {
class ChannelTable;
}

namespace strip {

class StatusDisplay;

// Exit statuses.
constexpr int kCompleted = 0;
constexpr int kNotCompleted = 1;  // "File Not Found", or a failure report
constexpr int kUsage = 2;         // no file name, or a bad option
// The statuses of a check, as diff and cmp have them (0 is kCompleted).
constexpr int kWouldChange = 1;  // a file would change
constexpr int kUnreadable = 2;   // a file could not be read
// A Ctrl-C stopped a batch between two files; the process ends by SIGINT.
constexpr int kInterrupted = 128 + 2;

// The work file, in the input's directory.
inline constexpr const char* kWorkFile = "TEMP.DAT";

// What a run leaves for its entry besides its exit status.
struct RunState {
  // The step the run is at: a failure report gives its location.
  StepLocation step = kStepStart;
  FileCounts counts;  // once the filter is done
};

// What becomes of the input once its filtered text has its name: kept as a
// backup or not.
enum class BackupChoice {
  kBackup,    // it keeps its bytes under its backup name
  kNoBackup,  // it goes; an input that stripping leaves as it is stays untouched
};

// Runs on the file named by one command-line argument with the display, the
// program's channels, taking comments by mode, and returns the exit
// status (a name of blanks only is not found). Keeps the step it is at, the
// counts and the sizes in state; throws platform::Failure for a failure that
// ends the run.
// With a backup_suffix, the backup is the argument's last component as typed
// followed by it, not the DOS backup name.
int Run(StatusDisplay& display, platform::ChannelTable& channels, RunState& state,
        const std::string& argument, CommentMode mode = CommentMode::kMarked,
        BackupChoice backup = BackupChoice::kBackup, const std::string& backup_suffix = "");

}  // namespace strip
