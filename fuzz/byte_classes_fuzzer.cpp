// The byte classes of a buffer: the vector paths give exactly the masks of
// the byte-by-byte path, whatever lies around the buffer, at every start
// offset and length, and the byte-by-byte masks say what each byte is.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "strip/byte_classes.h"
#include "support/require.h"

namespace {

using fuzz::Require;
using strip::ByteClasses;
using strip::ClassifyPath;

constexpr size_t kMargin = 128;

bool SameMasks(const ByteClasses& a, const ByteClasses& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool Bit(uint64_t mask, size_t i) {
  return (mask >> (i % 64) & 1) != 0;
}

// What the masks of byte i must say, from the bytes of the buffer alone.
void CheckByte(const char* p, size_t size, size_t i, bool odd_quotes, bool for_all,
               const ByteClasses& c) {
  auto at = [&](size_t k) { return k < size ? p[k] : '\xff'; };
  const char x = p[i], before = i > 0 ? p[i - 1] : '\xff', after = at(i + 1);
  const bool control = x == '\r' || x == '\n' || x == '\0' || x == '\x1a';
  const bool end = control && !(x == '\r' && after == '\n');
  Require(Bit(c.ends, i) == end, "line ends, at their last byte");
  Require(Bit(c.unusual, i) == (end && x != '\n'), "unusual ends: all but LF");
  Require(Bit(c.markers, i) == (!for_all && x == '\'' && before == ' ' && after == ' '),
          "markers, by default");
  Require(Bit(c.quotes, i) == (x == '"'), "quotes");
  Require(Bit(c.apostrophes, i) == (for_all && x == '\''), "apostrophes, under --all");
  Require(Bit(c.spaces, i) == (x == ' ' || x == '\t'), "blanks and TABs");
  Require(Bit(c.quoted, i) == odd_quotes, "the parity of the quotes so far");
  auto lower = [&](size_t k) { return static_cast<char>(at(k) | 0x20); };
  Require(Bit(c.letters, i) == (lower(i) >= 'a' && lower(i) <= 'z'), "letters");
  Require(Bit(c.data, i) == (lower(i) == 'd' && lower(i + 1) == 'a' && lower(i + 2) == 't' &&
                             lower(i + 3) == 'a'),
          "DATA in any case");
  Require(
      Bit(c.rems, i) == (for_all && lower(i) == 'r' && lower(i + 1) == 'e' && lower(i + 2) == 'm'),
      "REM in any case, under --all");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first byte fills what lies around the buffer, the second moves its start.
  const char around = static_cast<char>(data[0]);
  const size_t shift = data[1] % 64;
  const size_t length = size - 2;
  std::vector<char> memory(kMargin + shift + length + kMargin, around);
  char* buffer = memory.data() + kMargin + shift;
  std::memcpy(buffer, data + 2, length);
  const size_t blocks = strip::ClassBlocks(length);
  std::vector<ByteClasses> scalar(blocks + 1), vector(blocks + 1);
  const ByteClasses filler{~uint64_t{0}, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (const bool for_all : {true, false}) {
    strip::ClassifyOn(ClassifyPath::kScalar, buffer, length, scalar.data(), for_all);
    bool odd_quotes = false;
    for (size_t i = 0; i < length; ++i) {
      odd_quotes ^= buffer[i] == '"';
      CheckByte(buffer, length, i, odd_quotes, for_all, scalar[i / 64]);
    }
    for (ClassifyPath path : {ClassifyPath::kSse2, ClassifyPath::kAvx2, ClassifyPath::kAvx512}) {
      vector.assign(blocks + 1, filler);
      strip::ClassifyOn(path, buffer, length, vector.data(), for_all);
      for (size_t block = 0; block < blocks; ++block)
        Require(SameMasks(scalar[block], vector[block]), "every path gives the same masks");
      Require(SameMasks(vector[blocks], filler), "nothing is written past the last block");
    }
  }
  return 0;
}
