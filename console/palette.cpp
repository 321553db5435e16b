#include "console/palette.h"

#include <array>

namespace platform {
namespace {

// PC colour 0-7 (black, blue, green, cyan, red, magenta, brown, light grey)
// as the ANSI colour number (black, red, green, yellow, blue, magenta, cyan,
// white order).
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kBlinking = 16;
constexpr int kBright = 8;

}  // namespace

int ForegroundSgr(int foreground) {
  const int colour = foreground % kBlinking;
  return (colour < kBright ? 30 : 90) + kAnsiColour[colour % kBright];
}

int BackgroundSgr(int background) {
  return 40 + kAnsiColour[background % kBright];
}

void AppendSgr(std::string& out, Colours colours) {
  out += "\x1b[0;";
  if (colours.foreground >= kBlinking) out += "5;";
  out += std::to_string(ForegroundSgr(colours.foreground));
  out += ';';
  out += std::to_string(BackgroundSgr(colours.background));
  out += 'm';
}

}  // namespace platform
