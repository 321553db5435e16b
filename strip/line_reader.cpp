#include "strip/line_reader.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

#include "host/failure.h"
#include "strip/batch_report.h"
#include "strip/byte_names.h"

namespace strip {
namespace {

bool IsLineControl(char c) {
  return c == kReturn || c == kLineFeed || c == kNul || c == kCtrlZ;
}

// The bytes that may follow the end-of-file mark: more marks, line ends,
// blanks, TABs and NULs, the padding an editor or a copy leaves.
struct PaddingTable {
  bool padding[256] = {};
  constexpr PaddingTable() {
    for (const char c : {kCtrlZ, kReturn, kLineFeed, kBlank, kTab, kNul})
      padding[static_cast<unsigned char>(c)] = true;
  }
};
constexpr PaddingTable kPadding;

}  // namespace

bool OnlyPadding(std::string_view bytes) {
  for (const char c : bytes)
    if (!kPadding.padding[static_cast<unsigned char>(c)]) return false;
  return true;
}

bool IsRecordFill(int64_t mark, int64_t size) {
  return size % kRecordSize == 0 && size - mark <= kRecordSize;
}

// The number of the line at consumed_, counted again from the file's start
// only now, so that reading counts nothing; "" when the input cannot be read
// again.
std::string LineReader::LineNumber() const {
  const int64_t ends = input_.LineEndsBefore(consumed_);
  return ends < 0 ? "" : GroupedNumber(ends + 1);
}

void LineReader::FailLongLine() const {
  const std::string line = LineNumber();
  platform::FailBecause(platform::FailureNumber::kOutOfStringSpace,
                        (line.empty() ? std::string("a line") : "line " + line) +
                            " is longer than " + GroupedNumber(kMaxLineLength) + " bytes");
}

void LineReader::FailPastMark() const {
  const std::string line = LineNumber();
  platform::FailBecause(
      platform::FailureNumber::kInputPastEndOfFile,
      line.empty() ? std::string("text after a Ctrl-Z") : "a Ctrl-Z in line " + line);
}

void LineReader::EndAtMark() {
  ended_ = true;
  // Text after the mark is refused as soon as it cannot be the fill of the
  // last record, else once the input's size is known at its end.
  int64_t rest = 0;  // bytes from the mark on
  bool text = false;
  for (std::string_view bytes = input_.Peek(); !bytes.empty(); bytes = input_.Peek()) {
    text = text || !OnlyPadding(bytes);
    rest += static_cast<int64_t>(bytes.size());
    if (text && rest > kRecordSize) FailPastMark();
    input_.Consume(bytes.size());
  }
  if (text && !IsRecordFill(consumed_, consumed_ + rest)) FailPastMark();
}

namespace {

#ifdef __SSE2__

// Bit i set where byte p[i] is a line control, for the 16 bytes at p.
uint64_t ControlMask16(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(kReturn)),
                                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kLineFeed))),
                                    _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()),
                                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kCtrlZ))));
  return static_cast<uint16_t>(_mm_movemask_epi8(hits));
}

// The same for 64 bytes: most lines end inside the first window, so the
// loop below rarely goes round and its branch is well predicted.
uint64_t ControlMask64(const char* p) {
  return ControlMask16(p) | ControlMask16(p + 16) << 16 | ControlMask16(p + 32) << 32 |
         ControlMask16(p + 48) << 48;
}

#endif

// The first CR, LF, NUL or Ctrl-Z in [begin, end), or end.
const char* FindLineControl(const char* begin, const char* end) {
  const char* p = begin;
#ifdef __SSE2__
  for (; end - p >= 64; p += 64) {
    const uint64_t mask = ControlMask64(p);
    if (mask != 0) return p + __builtin_ctzll(mask);
  }
  for (; end - p >= 16; p += 16) {
    const uint64_t mask = ControlMask16(p);
    if (mask != 0) return p + __builtin_ctzll(mask);
  }
#endif
  while (p < end && !IsLineControl(*p)) ++p;
  return p;
}

}  // namespace

ClassifiedBytes LineReader::Classified(bool for_all) {
  const std::string_view bytes = input_.Peek();
  if (input_.fills() != classified_fill_ || classified_ == nullptr) {
    classified_fill_ = input_.fills();
    classified_ = bytes.data();
    classified_size_ = bytes.size();
    // A clear block before the first and after the last, so that windows
    // of two blocks need no test at either edge.
    const size_t blocks = ClassBlocks(bytes.size());
    if (classes_.size() < blocks + 2) classes_.resize(blocks + 2);
    classes_[0] = ByteClasses{};
    Classify(bytes.data(), bytes.size(), classes_.data() + 1, for_all);
    classes_[blocks + 1] = ByteClasses{};
    long_line_ = FindLongLine(classes_.data() + 1, 0, blocks, after_long_line_);
  }
  const size_t from = static_cast<size_t>(bytes.data() - classified_);
  const size_t blocks = ClassBlocks(classified_size_);
  if (from / 64 >= after_long_line_ && after_long_line_ < blocks)
    long_line_ = FindLongLine(classes_.data() + 1, from / 64, blocks, after_long_line_);
  return {classified_, from, std::min(classified_size_, long_line_ * 64), classes_.data() + 1};
}

void LineReader::TakeLines(size_t count) {
  if (count == 0) return;
  // The last line's LF, and a CR before it in the same line.
  const char* last = input_.Peek().data() + count - 1;
  line_feed_ = count < 2 || last[-1] != kReturn;
  Take(count);
}

void LineReader::Append(std::string_view piece) {
  if (line_.size() + piece.size() > kMaxLineLength) FailLongLine();
  line_.append(piece);
}

void LineReader::TakeLineFeedAfterReturn() {
  const std::string_view next = input_.Peek();
  if (!next.empty() && next[0] == kLineFeed) Take(1);
}

const char* LineReader::NextControl(const char* pos, const char* end) {
  if (window_ != nullptr && pos >= window_ && pos < window_end_) {
    const uint64_t ahead = controls_ & ~uint64_t{0} << (pos - window_);
    if (ahead != 0) return window_ + __builtin_ctzll(ahead);
    pos = window_end_;
  }
  window_ = nullptr;
#ifdef __SSE2__
  for (; end - pos >= 64; pos += 64) {
    const uint64_t mask = ControlMask64(pos);
    if (mask == 0) continue;
    window_ = pos;
    window_end_ = pos + 64;
    controls_ = mask;
    return pos + __builtin_ctzll(mask);
  }
#endif
  return FindLineControl(pos, end);
}

std::string_view LineReader::ReadLine() {
  // Most lines end in the buffer with CR LF, CR or LF, and at least one byte
  // stays buffered after them, so the next look needs no refill.
  const std::string_view bytes = input_.Peek();
  const char* end = bytes.data() + bytes.size();
  const char* control = NextControl(bytes.data(), end);
  const size_t length = static_cast<size_t>(control - bytes.data());
  if (end - control > 2 && (*control == kReturn || *control == kLineFeed) &&
      length <= kMaxLineLength) {
    line_feed_ = control[0] == kLineFeed;
    Take(length + 1 + (control[0] == kReturn && control[1] == kLineFeed));
    return bytes.substr(0, length);
  }
  window_ = nullptr;
  return ReadLineSlowly();
}

// A run of NUL bytes (a sparse or zeroed file) goes in word-sized steps, not
// one turn of the line loop for each byte.
void LineReader::TakeNulRun() {
  for (;;) {
    const std::string_view bytes = input_.Peek();
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    uint64_t word;
    while (end - p >= 8 && (std::memcpy(&word, p, 8), word == 0)) p += 8;
    while (p < end && *p == kNul) ++p;
    Take(static_cast<size_t>(p - bytes.data()));
    if (p < end || bytes.empty()) return;
  }
}

std::string_view LineReader::ReadLineSlowly() {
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
      if (length > kMaxLineLength) FailLongLine();
      line_feed_ = c == kLineFeed;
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
      EndAtMark();
      return line_;
    }
    Take(1);
    if (c == kNul) {
      TakeNulRun();
      continue;
    }
    line_feed_ = c == kLineFeed;
    if (c == kReturn) TakeLineFeedAfterReturn();
    return line_;
  }
}

}  // namespace strip
