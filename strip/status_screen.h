// The status display of a run: every step that puts something on the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen.h"

namespace platform {
class Terminal;
}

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

// The file's size in 128-byte blocks, a part block counting whole.
int64_t SizeBlocks(int64_t fileSize);
// The part read, 0 to 100 while the file keeps its size.
int64_t Percent(int64_t readBlocks, int64_t sizeBlocks);
// Dark cells of the bar: the whole part of percent / 3.55, plus 1, at most 29.
int BarLength(int64_t percent);
// "MM-DD-YYYY".
std::string DateText(int month, int day, int year);

// The steps above, drawing into a screen model and, when given, showing it
// on a terminal. Each step sets its own cursor and colours. The per-line
// steps only note their values, so that a run of millions of lines costs a
// few stores a line: Sync draws what changed since the last time and leaves
// the cursor and colours where the last step's write would have left them.
// The model is synced before every frame the terminal gets and at the end.
class StatusDisplay {
 public:
  explicit StatusDisplay(platform::Screen& screen, platform::Terminal* terminal = nullptr)
      : screen_(screen), terminal_(terminal) {}

  void ShowUsage();
  void DrawStartScreen(std::string_view fileName, std::string_view date);
  void ShowNotFound();
  void DrawStatusRow(int64_t fileSize);
  void ShowPosition(int64_t readBlocks) {
    position_ = readBlocks;
    last_ = Step::kPosition;
  }
  void ShowProgress(int64_t readBlocks, int64_t fileSize) {
    progress_blocks_ = readBlocks;
    progress_size_ = fileSize;
    last_ = Step::kProgress;
    if (readBlocks >= next_frame_blocks_) FrameCheck();
  }
  void ShowDropped(int64_t remCount) {
    count_ = remCount;
    last_ = Step::kDropped;
  }
  void Sync();
  void Finish();

 private:
  enum class Step { kNone, kPosition, kProgress, kDropped };

  void At(int row, int column, int foreground, int background);
  void Changed();
  void FrameCheck();
  void DrawPosition();
  void DrawProgress(int64_t percent);
  void DrawCounter();

  platform::Screen& screen_;
  platform::Terminal* terminal_;
  // The values noted, and the ones the model shows.
  int64_t position_ = -1, drawn_position_ = -1;
  int64_t progress_blocks_ = -1, progress_size_ = -1, drawn_percent_ = -1;
  int64_t count_ = 0, drawn_count_ = 0;
  Step last_ = Step::kNone;
  // Where each per-line write left the cursor and colours.
  platform::Pen after_position_, after_progress_, after_counter_;
  // The read position at which the terminal is next offered a frame.
  int64_t next_frame_blocks_ = 0;
};

}  // namespace strip
