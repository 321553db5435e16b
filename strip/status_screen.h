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
// on a terminal. Each step sets its own cursor and colours; a per-line step
// whose shown value did not change leaves the cells alone and only puts the
// cursor and colours where its write would have left them.
class StatusDisplay {
 public:
  explicit StatusDisplay(platform::Screen& screen, platform::Terminal* terminal = nullptr)
      : screen_(screen), terminal_(terminal) {}

  void ShowUsage();
  void DrawStartScreen(std::string_view fileName, std::string_view date);
  void ShowNotFound();
  void DrawStatusRow(int64_t fileSize);
  void ShowPosition(int64_t readBlocks);
  void ShowProgress(int64_t readBlocks, int64_t fileSize);
  void ShowDropped(int64_t remCount);
  void Finish();

 private:
  void At(int row, int column, int foreground, int background);
  void Changed();

  platform::Screen& screen_;
  platform::Terminal* terminal_;
  int64_t shown_position_ = -1;
  int64_t progress_blocks_ = -1;
  int64_t progress_size_ = -1;
  int64_t shown_percent_ = -1;
  platform::Pen after_progress_;
  bool counter_label_shown_ = false;
};

}  // namespace strip
