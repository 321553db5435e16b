// The bytes of a read buffer that matter to the line reader and the comment
// filter, as bit masks: one pass over the buffer, with SSE2, AVX2 or AVX-512
// where the processor has them, and a portable path that gives the same masks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace strip {

// The masks of 64 bytes of a buffer: bit i stands for byte i of the block.
// A byte before the buffer's first and after its last counts as none of
// these, so what the masks say never depends on bytes outside the buffer.
struct alignas(32) ByteClasses {
  uint64_t ends;     // the last byte of a line end: LF, a CR not right before an LF, NUL, Ctrl-Z
  uint64_t unusual;  // the ends that are not an LF: a lone CR, NUL, Ctrl-Z
  uint64_t markers;  // an apostrophe with a blank on both sides, by default; else clear
  uint64_t apostrophes;  // ', under --all; else clear
  uint64_t quotes;       // "
  uint64_t spaces;       // blank or TAB
  uint64_t letters;      // A to Z and a to z
  uint64_t data;         // the first byte of "DATA", in any case
  uint64_t quoted;       // an odd number of quotes from the buffer's start through this byte
  uint64_t rems;         // the first byte of "REM", in any case, under --all; else clear
};

// How many bytes a classified buffer must have readable before and after
// its own bytes (their values do not matter).
constexpr size_t kClassifyBefore = 1;
constexpr size_t kClassifyAfter = 64 + 3;

// The number of blocks for size bytes.
constexpr size_t ClassBlocks(size_t size) {
  return (size + 63) / 64;
}

enum class ClassifyPath { kScalar, kSse2, kAvx2, kAvx512 };

// Classifies size bytes at data into ClassBlocks(size) blocks at into, with
// for_all the masks --all looks at (apostrophes and REMs, no markers), else
// the default mode's (markers, no apostrophes nor REMs). The bytes from
// data - kClassifyBefore to data + size + kClassifyAfter must be readable;
// bits past size are clear.
void Classify(const char* data, size_t size, ByteClasses* into, bool for_all);
// The same on a chosen path; a path the processor lacks falls back to the
// best one it has.
void ClassifyOn(ClassifyPath path, const char* data, size_t size, ByteClasses* into, bool for_all);
// The path Classify takes on this processor.
ClassifyPath BestClassifyPath();

}  // namespace strip
