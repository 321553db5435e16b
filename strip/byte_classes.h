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
  uint64_t markers;  // an apostrophe with a blank on both sides
  uint64_t apostrophes;  // '
  uint64_t quotes;       // "
  uint64_t spaces;       // blank or TAB
  uint64_t letters;      // A to Z and a to z
  uint64_t data;         // the first byte of "DATA", in any case
  uint64_t quoted;       // an odd number of quotes from the buffer's start through this byte
  uint64_t colons;       // :
  uint64_t rems;         // the first byte of "REM", in any case, where asked for; else clear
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

// Classifies size bytes at data into ClassBlocks(size) blocks at into, the
// REM mask only with with_rems (only --all looks at it). The bytes from
// data - kClassifyBefore to data + size + kClassifyAfter must be readable;
// bits past size are clear.
void Classify(const char* data, size_t size, ByteClasses* into, bool with_rems);
// The same on a chosen path; a path the processor lacks falls back to the
// best one it has.
void ClassifyOn(ClassifyPath path, const char* data, size_t size, ByteClasses* into,
                bool with_rems);
// Classifies blocks [first, end) of the size bytes at data into the same
// blocks at into, the quoted bytes counted from an even number of quotes
// before block first, and the buffer's edges left for JoinParts. Parts of one
// buffer may be classified at once. Returns all ones when the part holds an
// odd number of quotes, else 0.
uint64_t ClassifyPart(const char* data, size_t size, size_t first, size_t end, ByteClasses* into,
                      bool with_rems);
// The same on a chosen path.
uint64_t ClassifyPartOn(ClassifyPath path, const char* data, size_t size, size_t first, size_t end,
                        ByteClasses* into, bool with_rems);
// Makes the parts of a buffer one classification, as Classify gives: the
// parts in order, part i ending at block part_ends[i] (the last at
// ClassBlocks(size)) with the parity part_parities[i] ClassifyPart returned.
void JoinParts(const char* data, size_t size, ByteClasses* into, const size_t* part_ends,
               const uint64_t* part_parities, size_t parts);
// The path Classify takes on this processor.
ClassifyPath BestClassifyPath();

}  // namespace strip
