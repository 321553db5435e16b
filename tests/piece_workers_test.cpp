#include "strip/piece_workers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "strip/byte_classes.h"

namespace strip {
namespace {

constexpr ClassifyPath kPaths[] = {ClassifyPath::kScalar, ClassifyPath::kSse2, ClassifyPath::kAvx2,
                                   ClassifyPath::kAvx512};

// Bytes that every class looks at, mixed by a fixed generator: quotes
// (an odd count in many blocks), apostrophes with and without blanks, line
// ends of every kind, "REM" and "DATA" across block edges.
std::string MixedText(size_t size, uint32_t seed) {
  static const char* const kPieces[] = {
      "\"",   "'",   " ' ", "\r\n", "\n",   "\r", std::string(1, '\0').c_str(),
      "\x1a", "REM", "rEm", "DATA", "daTa", ":",  "\t",
      " ",    "x",   "9"};
  std::string text;
  while (text.size() < size) {
    seed = seed * 1103515245 + 12345;
    const size_t pick = (seed >> 16) % std::size(kPieces);
    text += pick == 6 ? std::string(1, '\0') : std::string(kPieces[pick]);
  }
  text.resize(size);
  return text;
}

// Field by field: the padding of the blocks is never written.
bool SameClasses(const std::vector<ByteClasses>& a, const std::vector<ByteClasses>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const ByteClasses& x = a[i];
    const ByteClasses& y = b[i];
    if (x.ends != y.ends || x.unusual != y.unusual || x.markers != y.markers ||
        x.apostrophes != y.apostrophes || x.quotes != y.quotes || x.spaces != y.spaces ||
        x.letters != y.letters || x.data != y.data || x.quoted != y.quoted ||
        x.colons != y.colons || x.rems != y.rems)
      return false;
  }
  return true;
}

TEST(PieceWorkers, PartsJoinedAreTheClassesOfTheWhole) {
  struct Split {
    size_t size;
    std::vector<size_t> ends;  // the parts' end blocks
  };
  const Split kSplits[] = {
      {64 * 8, {1, 2, 3, 4, 5, 6, 7, 8}},  // a block each
      {64 * 8 - 1, {3, 8}},                // the last part ends inside its block
      {64 * 5 + 3, {1, 6}},                // a last block of three bytes
      {64 * 40 + 17, {10, 11, 30, 41}},
      {1, {1}},
  };
  for (const ClassifyPath path : kPaths) {
    for (const Split& split : kSplits) {
      for (const bool with_rems : {false, true}) {
        for (uint32_t seed = 1; seed <= 20; ++seed) {
          const std::string text = MixedText(split.size, seed);
          const std::string buffer = std::string(128, '"') + text + std::string(128, '"');
          const char* data = buffer.data() + 128;
          std::vector<ByteClasses> whole(ClassBlocks(text.size()));
          ClassifyOn(path, data, text.size(), whole.data(), with_rems);
          std::vector<ByteClasses> parts(whole.size(),
                                         ByteClasses{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
          std::vector<uint64_t> parities;
          size_t first = 0;
          for (const size_t end : split.ends) {
            parities.push_back(
                ClassifyPartOn(path, data, text.size(), first, end, parts.data(), with_rems));
            first = end;
          }
          JoinParts(data, text.size(), parts.data(), split.ends.data(), parities.data(),
                    split.ends.size());
          EXPECT_TRUE(SameClasses(parts, whole))
              << "path " << static_cast<int>(path) << ", size " << split.size << ", seed " << seed;
        }
      }
    }
  }
}

TEST(PieceWorkers, ClassifiesAsClassifyDoes) {
  // In pieces from 64 KiB on, and in many small ones.
  PieceWorkers helpers(3), small_pieces(3, 1, 200);
  for (PieceWorkers* pieces : {&helpers, &small_pieces}) {
    for (const size_t size : {size_t{100}, size_t{70000}, size_t{256 * 1024}}) {
      const std::string text = MixedText(size, static_cast<uint32_t>(size));
      const std::string buffer = std::string(128, ' ') + text + std::string(128, ' ');
      std::vector<ByteClasses> whole(ClassBlocks(size)), split(ClassBlocks(size));
      Classify(buffer.data() + 128, size, whole.data(), true);
      pieces->Classify(buffer.data() + 128, size, split.data(), true);
      EXPECT_TRUE(SameClasses(split, whole)) << size;
    }
  }
}

TEST(PieceWorkers, HelpersBesideTheCallerAndTheChannelHelpers) {
  const std::pair<int, int> kCases[] = {{1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 2}, {6, 3}, {64, 3}};
  for (const auto& [processors, helpers] : kCases)
    EXPECT_EQ(PieceWorkers::HelpersFor(processors), helpers) << processors;
}

}  // namespace
}  // namespace strip
