#include "strip/comment_filter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace strip {
namespace {

constexpr char kBlank = ' ';
constexpr char kTab = '\t';
constexpr char kApostrophe = '\'';
constexpr char kQuote = '"';
constexpr char kMetacommand = '$';

// Bit i of each mask stands for byte i of a window of up to 64 bytes; the
// bytes past the window's end count as none of these.
struct Window {
  uint64_t apostrophes = 0, blanks = 0, quotes = 0;
};

constexpr size_t kWindow = 64;
constexpr size_t kWindowStep = kWindow - 2;

bool OddBits(uint64_t bits) {
  return __builtin_parityll(bits) != 0;
}

uint64_t LowBits(size_t count) {
  return (uint64_t{1} << count) - 1;
}

#ifdef __SSE2__
uint64_t Matches16(__m128i bytes, char c) {
  return static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
}

void AddChunk(Window& window, const char* p, size_t offset) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offset));
  window.apostrophes |= Matches16(bytes, kApostrophe) << offset;
  window.blanks |= Matches16(bytes, kBlank) << offset;
  window.quotes |= Matches16(bytes, kQuote) << offset;
}

// The count bytes (3 to 64) at p. From 16 bytes on, loads of 16 that stay
// inside the text (the last one overlaps the one before); a shorter text is
// copied out first.
Window ReadWindow(const char* p, size_t count) {
  Window window;
  if (count < 16) {
    alignas(16) char copy[16] = {};
    std::memcpy(copy, p, count);
    AddChunk(window, copy, 0);
    return window;
  }
  for (size_t chunk = 0; chunk < count; chunk += 16)
    AddChunk(window, p, std::min(chunk, count - 16));
  return window;
}
#else
Window ReadWindow(const char* p, size_t count) {
  Window window;
  for (size_t i = 0; i < count; ++i) {
    window.apostrophes |= uint64_t{p[i] == kApostrophe} << i;
    window.blanks |= uint64_t{p[i] == kBlank} << i;
    window.quotes |= uint64_t{p[i] == kQuote} << i;
  }
  return window;
}
#endif

bool OnlyBlanksAndTabs(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == kBlank || c == kTab; });
}

// After the marker that starts at 1-based position pos, blanks skipped.
bool IsMetacommand(std::string_view line, size_t pos) {
  const size_t start = line.find_first_not_of(kBlank, pos + 2);
  return start != std::string_view::npos && line[start] == kMetacommand;
}

}  // namespace

size_t MarkerPos(std::string_view line) {
  // Most lines hold no apostrophe at all.
  if (std::memchr(line.data(), kApostrophe, line.size()) == nullptr) return 0;
  // Windows of 64 bytes, each 62 on from the last, so that every apostrophe
  // is seen with both its neighbours in one window.
  bool odd = false;  // an odd number of quotes in line[0, base)
  for (size_t base = 0; base + 2 < line.size(); base += kWindowStep) {
    const size_t left = line.size() - base;
    const Window window = ReadWindow(line.data() + base, std::min(left, kWindow));
    uint64_t markers = window.apostrophes & window.blanks << 1 & window.blanks >> 1;
    if (left > kWindow) markers &= LowBits(kWindow - 1);
    for (; markers != 0; markers &= markers - 1) {
      const int at = __builtin_ctzll(markers);
      if (OddBits(window.quotes & LowBits(at)) == odd) return base + at;
    }
    odd ^= OddBits(window.quotes & LowBits(kWindowStep));
  }
  return 0;
}

Filtered FilterLine(std::string_view line) {
  const size_t pos = MarkerPos(line);
  if (pos == 0 || IsMetacommand(line, pos)) return {Verdict::kKeep, line};
  const std::string_view code = line.substr(0, pos - 1);
  if (code.size() <= kShortCodeLength && OnlyBlanksAndTabs(code)) return {Verdict::kDrop, {}};
  return {Verdict::kCut, code};
}

}  // namespace strip
