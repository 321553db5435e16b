// What happened to each file of a batch: without a screen, plain lines on
// standard error as each file ends; with one, every file of a batch of
// several with its outcome below the screen once the last is done, and the
// --verbose lines after the screen is left.
#pragma once

#include <cstdint>
#include <string>

#include "host/failure_number.h"
#include "strip/comment_filter.h"

namespace platform {
class Terminal;
}

namespace strip {

enum class FileResult {
  kStripped,
  kNotFound,
  kFailed,
  kDirectory,  // a directory named without --recursive; failed as any directory does
};

// One file's run as the batch reports it.
struct FileOutcome {
  std::string name;  // as typed
  FileResult result = FileResult::kStripped;
  platform::FailureNumber failure = platform::FailureNumber::kNone;  // for kFailed
  // For kFailed: what was in the way, or where the original is when a swap
  // stopped half way ("the original is kept as OTHER"); "" for neither.
  std::string cause;
  FileCounts counts;  // for kStripped
};

// Returns value in decimal with a "," between groups of three digits.
std::string GroupedNumber(int64_t value);

// Returns "klovet: NAME: TEXT" and a line end for a file not stripped: TEXT
// is "File Not Found" or the failure's text, followed by its cause in
// parentheses when it has one; for a directory, "is a directory (-r strips
// the BASIC files under it)".
std::string FailureLine(const FileOutcome& outcome);

// Returns the --verbose line of a file: for one stripped, its lines dropped
// and cut and the bytes removed of its size with the share in whole percent
// ("klovet: prog.bas: 12 comment lines dropped, 40 comments cut, 2,345 of
// 10,000 bytes removed (23 %)"), or the bytes added when it grew; else its
// failure line.
std::string VerboseLine(const FileOutcome& outcome);

// The reports of one batch, in the order its files are run.
class BatchReport {
 public:
  // verbose: a line for every file; files: how many the batch names.
  BatchReport(platform::Terminal& terminal, bool verbose, size_t files)
      : terminal_(terminal), verbose_(verbose), several_(files > 1) {}

  // Notes the outcome of a file's run; when no screen is drawn, its lines go
  // to standard error now.
  void Add(const FileOutcome& outcome);
  // Called once, after the last file run: when a screen was drawn, leaves
  // the cursor below it, writes there the list of a batch of several files
  // (each file's --verbose line, the failure line for one not stripped), and
  // the --verbose lines on standard error after it; the list is not written
  // again when those lines go to the same terminal.
  void Finish();

 private:
  platform::Terminal& terminal_;
  bool verbose_;
  bool several_;
  std::string list_;      // for below the screen
  std::string failures_;  // for standard error, when the terminal went away
  std::string verbose_lines_;
};

}  // namespace strip
