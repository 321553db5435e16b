#include "support/vterm_screen.h"

#ifdef KLOVET_HAVE_VTERM

#include <vterm.h>

#include "console/cp437.h"

namespace testing_support {
namespace {

// ANSI colour order (black red green yellow blue magenta cyan white) to the
// PC's (black blue green cyan red magenta brown grey).
constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int PcColour(const VTermColor& colour, bool is_default) {
  if (is_default || !VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 15) return -1;
  return kPcColour[colour.indexed.idx % 8] + (colour.indexed.idx >= 8 ? 8 : 0);
}

// The code page 437 character shown, as its ASCII stand-in; '?' for others.
char StandIn(char32_t character) {
  for (int code = 0; code < 256; ++code)
    if (platform::Cp437ToUnicode(static_cast<uint8_t>(code)) == character)
      return platform::Cp437AsciiStandIn(static_cast<uint8_t>(code));
  return '?';
}

}  // namespace

EmulatedTerminal::EmulatedTerminal(int rows, int columns)
    : vterm_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
  vterm_set_utf8(vterm_, 1);
  VTermScreen* screen = vterm_obtain_screen(vterm_);
  static const VTermScreenCallbacks kCallbacks = [] {
    VTermScreenCallbacks callbacks{};
    callbacks.bell = &EmulatedTerminal::OnBell;
    return callbacks;
  }();
  vterm_screen_set_callbacks(screen, &kCallbacks, this);
  vterm_screen_reset(screen, 1);
}

EmulatedTerminal::~EmulatedTerminal() {
  vterm_free(vterm_);
}

void EmulatedTerminal::Feed(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
}

void EmulatedTerminal::Resize(int rows, int columns) {
  vterm_set_size(vterm_, rows, columns);
  rows_ = rows;
  columns_ = columns;
}

TerminalCell EmulatedTerminal::At(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(vterm_obtain_screen(vterm_), VTermPos{row - 1, column - 1}, &cell);
  const int foreground = PcColour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
  return TerminalCell{
      cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]),
      foreground >= 0 && cell.attrs.blink ? foreground + 16 : foreground,
      PcColour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)),
  };
}

ScreenText EmulatedTerminal::Read() const {
  ScreenText result;
  for (int row = 1; row <= rows_; ++row) {
    std::string text, colours;
    for (int column = 1; column <= columns_; ++column) {
      const TerminalCell cell = At(row, column);
      text += StandIn(cell.character);
      colours += ColourLetter(cell.foreground, cell.background);
    }
    result.text.push_back(TrimRight(text));
    result.colours.push_back(TrimRight(colours));
  }
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &cursor);
  result.cursor_row = cursor.row + 1;
  result.cursor_column = cursor.col + 1;
  return result;
}

int EmulatedTerminal::OnBell(void* user) {
  ++static_cast<EmulatedTerminal*>(user)->bells_;
  return 1;
}

}  // namespace testing_support

#endif  // KLOVET_HAVE_VTERM
