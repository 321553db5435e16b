#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "files/channels.h"
#include "files/work_file.h"
#include "names/directory.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

// Pieces of a read buffer, copied in whole 64-byte steps: every length
// around a step's edge, without a line end, with LF and with CR LF, and enough of them
// that the output buffer fills and goes out between two pieces.
TEST(ChannelPieces, WriteFromInputWritesExactlyThePiece) {
  std::string source;
  for (int i = 0; i < 400; ++i) source.push_back(static_cast<char>('a' + i % 26));
  std::vector<char> buffer(source.size() + 128, '#');
  source.copy(buffer.data(), source.size());
  const size_t sizes[] = {0, 1, 2, 62, 63, 64, 65, 66, 127, 128, 129, 200};
  TempDir dir;
  DosNames names;
  ChannelTable channels(names);
  const Directory directory(names, dir / "out");
  WorkFile out(channels, directory, "out");
  out.Keep();
  channels.AttachOutput(ChannelNumber::kWork, out.fd());
  TextOutput& output = channels.Output(ChannelNumber::kWork);
  std::string expected;
  for (int round = 0; expected.size() < 400000; ++round)
    for (const size_t size : sizes) {
      const size_t from = (round * 7 + size) % 190;
      // No end, LF or CR LF; two bytes are readable at each.
      const std::string_view ends[] = {{"\r\n", 0}, {"\n\0", 1}, {"\r\n", 2}};
      const std::string_view end = ends[(round + size) % 3];
      output.WriteFromInput(buffer.data() + from, size, end.data(), end.size());
      expected.append(source, from, size).append(end);
    }
  channels.CloseAll();
  EXPECT_TRUE(ReadFile(dir / "out") == expected);
}

}  // namespace
}  // namespace platform
