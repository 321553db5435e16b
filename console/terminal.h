// Shows the screen model on the controlling terminal (/dev/tty), whatever
// standard output is: the terminal is cleared once, then only the cells that
// changed are sent, at most one frame per 40 ms. With no controlling
// terminal, or TERM=dumb, nothing is shown and the model runs alone; with
// NO_COLOR set and not empty the cells are sent without colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace platform {

class Terminal {
 public:
  // Opens the controlling terminal; with draw false (no screen asked for)
  // nothing is opened and the model runs alone.
  explicit Terminal(bool draw = true);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Returns the controlling terminal's descriptor, or -1.
  int fd() const { return fd_; }
  // Returns whether the terminal shows the model now (after TakeOver, before
  // Finish).
  bool Showing() const { return mode_ == Mode::kScreen; }
  // Returns whether anything is drawn on the terminal at all: there is one,
  // it is not dumb, it was asked for and it has not gone away.
  bool Draws() const { return mode_ != Mode::kOff; }
  // Returns whether standard error is this terminal too.
  bool SharesStandardError() const;

  // Writes text at the terminal's own cursor in the given colours, control
  // characters passed through; for the time before the model is shown.
  void WriteStream(std::string_view text, Colours colours);
  // Clears the terminal whole; from now on it shows the model.
  void TakeOver();
  // Sends a frame of the changed cells after the model changed, unless the
  // last frame is under 40 ms old. The clock is read only every so many
  // changes, as many as come in about 4 ms.
  void Refresh(Screen& screen);
  // Sends the last state, puts the cursor where the model's stands and resets
  // the pen. report_follows says that a failure report comes next on
  // standard output: it begins with a line end, which past the right edge
  // moves down once, so where the report goes to this terminal the cursor
  // stays on its row. A later TakeOver shows the next run's model.
  void Finish(Screen& screen, bool report_follows = false);
  // After the last Finish: puts the cursor at the start of the row below the
  // last row drawn (one with a cell that is not a blank), a line end
  // scrolling the terminal up when that row is its last, and writes text
  // there, each "\n" as CR LF, in the terminal's own colours; what comes
  // next, as the shell's prompt, goes below the picture. Does nothing when
  // the terminal draws nothing.
  void WriteBelow(std::string_view text);

 private:
  enum class Mode { kOff, kIdle, kStream, kScreen };

  void AdaptStride(int64_t now);
  int LastRowDrawn() const;
  void ReadSize();
  void Invalidate();
  void SendFrame(Screen& screen);
  void DrawRow(const Screen& screen, int row);
  void DrawCell(const Cell& cell, int row, int column);
  void MoveTo(int row, int column);
  void SetColours(Colours colours);
  void PlaceCursor(const Screen& screen, bool report_follows);
  void Flush();

  int fd_ = -1;
  Mode mode_ = Mode::kOff;
  bool utf8_ = true;
  bool colour_ = true;            // false: NO_COLOR, cells without any SGR colour or blink
  int rows_ = kScreenRows;        // rows of the model the terminal can show
  int columns_ = kScreenColumns;  // columns of the model the terminal can show
  int width_ = kScreenColumns;    // the terminal's own width
  int height_ = kScreenRows;      // the terminal's own height
  int64_t next_frame_ms_ = 0;
  bool redraw_all_ = false;  // the next frame compares every row, dirty or not
  int64_t last_check_ms_ = 0;
  int stride_ = 1;     // changes of the model between two looks at the clock
  int countdown_ = 1;  // changes left until the next look
  // What the terminal shows, and where its cursor and pen stand (0: unknown).
  std::array<Screen::Row, kScreenRows> shown_{};
  int at_row_ = 0;
  int at_column_ = 0;
  bool pen_known_ = false;
  Colours pen_;
  std::string out_;
};

// Resets the pen and shows the cursor on the terminal; for the ending
// signals' handler, and async-signal-safe.
void ResetTerminalPenOnSignal() noexcept;

}  // namespace platform
