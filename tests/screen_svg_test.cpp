// The README's picture of the status screen: klovet run on the sample
// program in an 80x25 pseudo-terminal, the cells drawn as SVG. With
// KLOVET_SCREEN_SVG set to a path, the picture is written there.
#ifdef KLOVET_HAVE_VTERM

#include "support/screen_svg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/pty_run.h"
#include "support/temp_dir.h"

namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(ScreenPicture, SampleRunAsSvg) {
  testing_support::TempDir dir;
  const std::string sample =
      testing_support::ReadFile(std::string(KLOVET_SOURCE_DIR) + "/examples/guess.bas");
  testing_support::WriteFile(dir / "guess.bas", sample);
  const auto run = testing_support::RunInPty(dir.path(), {"guess.bas"});
  ASSERT_EQ(run.status, 0);
  testing_support::EmulatedTerminal terminal(25, 80);
  terminal.Feed(run.output);
  const std::string svg = testing_support::ScreenSvg(terminal, 25, 80);
  // The banner from column 28, the full bar from column 52, both in yellow.
  EXPECT_NE(
      svg.find("<text x=\"243\" y=\"12\" textLength=\"234\" lengthAdjust=\"spacingAndGlyphs\" "
               "fill=\"#ffff55\">&lt;&lt; Glossvandertine v1.0 &gt;&gt;</text>"),
      std::string::npos);
  std::string bar;
  for (int cell = 0; cell < 29; ++cell) bar += "\xE2\x96\x93";
  EXPECT_NE(svg.find("x=\"459\" y=\"300\" textLength=\"261\" lengthAdjust=\"spacingAndGlyphs\" "
                     "fill=\"#ffff55\">" +
                     bar + "</text>"),
            std::string::npos);
  EXPECT_EQ(Count(svg, "<text "), Count(svg, "</text>"));
  if (const char* path = getenv("KLOVET_SCREEN_SVG")) std::ofstream(path) << svg;
}

}  // namespace

#endif  // KLOVET_HAVE_VTERM
