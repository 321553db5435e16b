// A terminal emulator (libvterm) fed with what a program sent to its
// terminal, read back cell by cell.
#pragma once

#ifdef KLOVET_HAVE_VTERM

#include <string_view>

#include "support/screen_text.h"

struct VTerm;

namespace testing_support {

struct TerminalCell {
  char32_t character;  // U+0020 for an empty cell
  int foreground;      // PC colour number, +16 when blinking; -1 for the default
  int background;      // PC colour number; -1 for the default
};

class EmulatedTerminal {
 public:
  EmulatedTerminal(int rows, int columns);
  ~EmulatedTerminal();
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  void Feed(std::string_view bytes);
  // The emulator's window changes size, as the user's would.
  void Resize(int rows, int columns);

  // Row and column from 1.
  TerminalCell At(int row, int column) const;
  // Every cell as text and colour letters, and the cursor. A cell in the
  // terminal's default colours, as one never drawn, has the letter '?'.
  ScreenText Read() const;
  int bells() const { return bells_; }

 private:
  static int OnBell(void* user);

  VTerm* vterm_;
  int rows_;
  int columns_;
  int bells_ = 0;
};

}  // namespace testing_support

#endif  // KLOVET_HAVE_VTERM
