// The status display of a run: every step that puts something on the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace platform {
class Terminal;
}

namespace strip {

// Returns a size in 128-byte blocks, a part block counting whole.
int64_t SizeBlocks(int64_t size);
// Returns the part read in percent, 0 to 100 while the file keeps its size.
int64_t Percent(int64_t read_blocks, int64_t size_blocks);
// Returns the dark cells of the bar: the whole part of percent / 3.55, plus
// 1, at most 29.
int BarLength(int64_t percent);
// Returns the date as "MM-DD-YYYY".
std::string DateText(int month, int day, int year);
// Returns today's local date as "MM-DD-YYYY".
std::string Today();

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

  // Writes the three lines of usage at the terminal's own cursor.
  void ShowUsage();
  // Clears the screen and draws the banner, rules, labels, credits, notice,
  // date and name.
  void DrawStartScreen(std::string_view file_name, std::string_view date);
  // Starts the tone and shows the blinking "File Not Found".
  void ShowNotFound();
  // Draws the empty bar track and the file size.
  void DrawStatusRow(int64_t file_size);
  // Notes the read position after a line; drawn at the next sync.
  void ShowPosition(int64_t read_blocks) {
    position_ = read_blocks;
    last_ = Step::kPosition;
  }
  // Notes the part read after a line; offers the terminal a frame now and
  // then.
  void ShowProgress(int64_t read_blocks, int64_t file_size) {
    progress_blocks_ = read_blocks;
    progress_size_ = file_size;
    last_ = Step::kProgress;
    if (read_blocks >= next_frame_blocks_) FrameCheck();
  }
  // Notes the count of dropped lines after a line was dropped.
  void ShowDropped(int64_t rem_count) {
    count_ = rem_count;
    last_ = Step::kDropped;
  }
  // Draws into the model what the per-line steps noted since the last sync.
  void Sync();
  // Syncs, then sends the last state to the terminal, puts its cursor where
  // the model's stands and resets its pen. Called at every exit, before a
  // failure report is written (report_follows).
  void Finish(bool report_follows = false);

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
