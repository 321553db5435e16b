#include "support/screen_svg.h"

#ifdef KLOVET_HAVE_VTERM

#include <cstdio>

namespace testing_support {
namespace {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kBaseline = 12;

// The PC's text palette as RGB.
constexpr const char* kRgb[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// A cell never drawn shows as the PC's start colours, 7 on 0.
const char* Foreground(const TerminalCell& cell) {
  return kRgb[cell.foreground < 0 ? 7 : cell.foreground % 16];
}

const char* Background(const TerminalCell& cell) {
  return kRgb[cell.background < 0 ? 0 : cell.background % 8];
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendCharacter(std::string& out, char32_t c) {
  if (c == U'&')
    out += "&amp;";
  else if (c == U'<')
    out += "&lt;";
  else if (c == U'>')
    out += "&gt;";
  else
    AppendUtf8(out, c);
}

std::string Number(int value) {
  return std::to_string(value);
}

// Cells of one row from `first` on that share what `same` compares.
template <typename Same>
int RunEnd(const EmulatedTerminal& terminal, int row, int first, int columns, Same same) {
  const TerminalCell start = terminal.At(row, first);
  int end = first + 1;
  while (end <= columns && same(terminal.At(row, end), start)) ++end;
  return end;
}

void AppendBackgrounds(std::string& out, const EmulatedTerminal& terminal, int row, int columns) {
  const auto same = [](const TerminalCell& a, const TerminalCell& b) {
    return Background(a) == Background(b);
  };
  for (int column = 1, end; column <= columns; column = end) {
    end = RunEnd(terminal, row, column, columns, same);
    const char* colour = Background(terminal.At(row, column));
    if (colour == kRgb[0]) continue;
    out += "<rect x=\"" + Number((column - 1) * kCellWidth) + "\" y=\"" +
           Number((row - 1) * kCellHeight) + "\" width=\"" + Number((end - column) * kCellWidth) +
           "\" height=\"" + Number(kCellHeight) + "\" fill=\"" + colour + "\"/>\n";
  }
}

// One text element per run of a foreground colour, stretched to its cells.
void AppendTexts(std::string& out, const EmulatedTerminal& terminal, int row, int columns) {
  const auto same = [](const TerminalCell& a, const TerminalCell& b) {
    return a.character == U' ' ||
           (Foreground(a) == Foreground(b) && (a.foreground >= 16) == (b.foreground >= 16));
  };
  for (int column = 1, end; column <= columns; column = end) {
    const TerminalCell first = terminal.At(row, column);
    end = first.character == U' ' ? column + 1 : RunEnd(terminal, row, column, columns, same);
    if (first.character == U' ') continue;
    while (terminal.At(row, end - 1).character == U' ') --end;
    out += "<text x=\"" + Number((column - 1) * kCellWidth) + "\" y=\"" +
           Number((row - 1) * kCellHeight + kBaseline) + "\" textLength=\"" +
           Number((end - column) * kCellWidth) + "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" +
           Foreground(first) + "\">";
    for (int c = column; c < end; ++c) AppendCharacter(out, terminal.At(row, c).character);
    if (first.foreground >= 16)
      out +=
          "<animate attributeName=\"opacity\" values=\"1;0\" dur=\"1s\" calcMode=\"discrete\" "
          "repeatCount=\"indefinite\"/>";
    out += "</text>\n";
  }
}

}  // namespace

std::string ScreenSvg(const EmulatedTerminal& terminal, int rows, int columns) {
  const std::string width = Number(columns * kCellWidth), height = Number(rows * kCellHeight);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" +
                    height +
                    "\" font-family=\"DejaVu Sans Mono, Consolas, monospace\" font-size=\"14\" "
                    "xml:space=\"preserve\">\n"
                    "<rect width=\"" +
                    width + "\" height=\"" + height + "\" fill=\"" + kRgb[0] + "\"/>\n";
  for (int row = 1; row <= rows; ++row) AppendBackgrounds(out, terminal, row, columns);
  for (int row = 1; row <= rows; ++row) AppendTexts(out, terminal, row, columns);
  const ScreenText shown = terminal.Read();
  out += "<rect class=\"cursor\" x=\"" + Number((shown.cursor_column - 1) * kCellWidth) +
         "\" y=\"" + Number(shown.cursor_row * kCellHeight - 3) + "\" width=\"" +
         Number(kCellWidth) + "\" height=\"2\" fill=\"" + kRgb[7] + "\"/>\n</svg>\n";
  return out;
}

}  // namespace testing_support

#endif  // KLOVET_HAVE_VTERM
