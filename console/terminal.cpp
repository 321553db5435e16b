// The terminal's pace, the same on both hosts: at most one frame per 40 ms,
// the clock read only every `stride` changes of the model, and the
// environment's asks.
#include "console/terminal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/terminal_host.h"

namespace platform {
namespace {

constexpr int64_t kFrameIntervalMs = 40;
// The clock is read about this often, every `stride` changes of the model.
constexpr int64_t kCheckIntervalMs = 4;
constexpr int kMaxStride = 1024;

}  // namespace

bool ColourRefused() {
  const char* no_color = getenv("NO_COLOR");
  return no_color != nullptr && *no_color != '\0';
}

bool TermIsDumb() {
  const char* term = getenv("TERM");
  return term != nullptr && strcmp(term, "dumb") == 0;
}

void Terminal::Refresh(Screen& screen) {
  if (mode_ != Mode::kScreen || --countdown_ > 0) return;
  const int64_t now = CoarseNowMs();
  AdaptStride(now);
  if (now < next_frame_ms_) return;
  next_frame_ms_ = now + kFrameIntervalMs;
  SendFrame(screen);
}

// The last of the rows shown that holds a cell other than a blank; 0 when
// none does.
int Terminal::LastRowDrawn() const {
  const Cell blank;
  for (int row = rows_; row >= 1; --row) {
    const Screen::Row& cells = shown_[row - 1];
    if (std::any_of(cells.begin(), cells.begin() + columns_,
                    [&](const Cell& cell) { return cell != blank; }))
      return row;
  }
  return 0;
}

void Terminal::AdaptStride(int64_t now) {
  const int64_t since = now - last_check_ms_;
  if (since >= kFrameIntervalMs)
    stride_ = 1;
  else if (since < kCheckIntervalMs / 2)
    stride_ = std::min(stride_ * 2, kMaxStride);
  else if (since > kCheckIntervalMs * 2)
    stride_ = std::max(stride_ / 2, 1);
  countdown_ = stride_;
  last_check_ms_ = now;
}

}  // namespace platform
