#include "strip/line_reader.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/failure.h"

namespace strip {
namespace {

constexpr char kReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kNul = '\0';
constexpr char kCtrlZ = '\x1a';
constexpr int kOutOfStringSpace = 14;

bool IsLineControl(char c) {
  return c == kReturn || c == kLineFeed || c == kNul || c == kCtrlZ;
}

}  // namespace

const char* FindLineControl(const char* begin, const char* end) {
  const char* p = begin;
#ifdef __SSE2__
  const __m128i cr = _mm_set1_epi8(kReturn), lf = _mm_set1_epi8(kLineFeed);
  const __m128i nul = _mm_setzero_si128(), ctrl_z = _mm_set1_epi8(kCtrlZ);
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, nul), _mm_cmpeq_epi8(bytes, ctrl_z)));
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  while (p < end && !IsLineControl(*p)) ++p;
  return p;
}

bool LineReader::AtEnd() {
  if (ended_) return true;
  const std::string_view bytes = input_.Peek();
  ended_ = bytes.empty() || bytes[0] == kCtrlZ;
  return ended_;
}

void LineReader::Append(std::string_view piece) {
  if (line_.size() + piece.size() > kMaxLineLength) platform::Fail(kOutOfStringSpace);
  line_.append(piece);
}

void LineReader::TakeLineFeedAfterReturn() {
  const std::string_view next = input_.Peek();
  if (!next.empty() && next[0] == kLineFeed) Take(1);
}

std::string_view LineReader::ReadLine() {
  line_.clear();
  bool copied = false;  // the line is in line_, not a view of the buffer
  for (;;) {
    const std::string_view bytes = input_.Peek();
    if (bytes.empty()) {
      ended_ = true;
      return line_;
    }
    const char* control = FindLineControl(bytes.data(), bytes.data() + bytes.size());
    const size_t length = static_cast<size_t>(control - bytes.data());
    const bool found = length < bytes.size();
    const char c = found ? *control : kNul;
    if (found && !copied && (c == kReturn || c == kLineFeed)) {
      // The whole line is in the buffer: hand it out as it stands there.
      if (length > kMaxLineLength) platform::Fail(kOutOfStringSpace);
      Take(length + 1);
      if (c == kReturn && length + 1 < bytes.size()) {
        if (bytes[length + 1] == kLineFeed) Take(1);
      } else if (c == kReturn) {
        // The look for an LF refills the buffer: keep a copy first.
        line_.assign(bytes.data(), length);
        TakeLineFeedAfterReturn();
        return line_;
      }
      return bytes.substr(0, length);
    }
    Append(bytes.substr(0, length));
    copied = true;
    Take(length);
    if (!found) continue;
    if (c == kCtrlZ) {
      ended_ = true;
      return line_;
    }
    Take(1);
    if (c == kNul) continue;
    if (c == kReturn) TakeLineFeedAfterReturn();
    return line_;
  }
}

}  // namespace strip
