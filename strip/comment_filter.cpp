#include "strip/comment_filter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "strip/byte_names.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace strip {
namespace {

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

bool IsBlankOrTab(char c) {
  return c == kBlank || c == kTab;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The index of the first byte at or after at that is not a blank or TAB (a
// digit), or text's size.
size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && IsBlankOrTab(text[at])) ++at;
  return at;
}
size_t SkipDigits(std::string_view text, size_t at) {
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at;
}

// Where a statement's keyword stands: past blanks, TABs, a line number and
// blanks and TABs again.
size_t KeywordStart(std::string_view statement) {
  return SkipBlanks(statement, SkipDigits(statement, SkipBlanks(statement, 0)));
}

// Whether the keyword of statement (as upper case letters) stands at at.
bool KeywordAt(std::string_view statement, size_t at, std::string_view keyword) {
  if (statement.size() - at < keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i)
    if ((statement[at + i] & ~0x20) != keyword[i]) return false;
  return true;
}

// A byte that goes on with a name: a letter, a digit or a dot.
bool IsNameByte(char c) {
  const char upper = static_cast<char>(c & ~0x20);
  return (upper >= 'A' && upper <= 'Z') || (c >= '0' && c <= '9') || c == '.';
}

// After the marker that starts at 1-based position pos, blanks skipped.
bool IsMetacommand(std::string_view line, size_t pos) {
  size_t start = pos + 2;
  while (start < line.size() && line[start] == kBlank) ++start;
  return start < line.size() && line[start] == kMetacommand;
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

bool IsLineNumber(std::string_view code) {
  const size_t digits = SkipBlanks(code, 0);
  const size_t after = SkipDigits(code, digits);
  return after > digits && SkipBlanks(code, after) == code.size();
}

bool OnlyBlanksAndTabs(std::string_view code) {
  return SkipBlanks(code, 0) == code.size();
}

namespace {

// 0-based index where the statement holding line[at] begins: just after the
// last colon before it that is not inside double-quoted text, else 0.
size_t StatementStart(std::string_view line, size_t at) {
  const std::string_view before = line.substr(0, at);
  // Most code parts hold no colon at all.
  if (before.find(kColon) == std::string_view::npos) return 0;
  size_t start = 0;
  bool odd = false;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == kQuote)
      odd = !odd;
    else if (before[i] == kColon && !odd)
      start = i + 1;
  }
  return start;
}

// The statement, past blanks, TABs and a line number, begins with the keyword
// DATA in any case, not followed by a letter, a digit or a dot (DATAX is a
// name). Its items run to the next colon outside quotes and hold apostrophes
// as data.
bool IsDataStatement(std::string_view statement) {
  const size_t at = KeywordStart(statement);
  if (!KeywordAt(statement, at, "DATA")) return false;
  // DATAX and DataFile$ are names.
  return statement.size() == at + 4 || !IsNameByte(statement[at + 4]);
}

// The first marker after the one at 1-based pos, which stands in the items
// of a DATA statement, that starts a comment; 0 when there is none. Rare, so
// byte by byte.
size_t LaterCommentMarkerPos(std::string_view line, size_t pos) {
  bool odd = false;
  for (size_t i = 0; i < pos; ++i) odd ^= line[i] == kQuote;
  bool data = true;
  for (size_t i = pos; i < line.size(); ++i) {
    const char c = line[i];
    if (c == kQuote) {
      odd = !odd;
    } else if (odd) {
      continue;
    } else if (c == kColon) {
      data = IsDataStatement(line.substr(i + 1));
    } else if (!data && c == kBlank && line.substr(i, 3) == " ' ") {
      return i + 1;
    }
  }
  return 0;
}

}  // namespace

size_t CommentMarkerPos(std::string_view line) {
  const size_t pos = MarkerPos(line);
  if (pos == 0 || !IsDataStatement(line.substr(StatementStart(line, pos)))) return pos;
  return LaterCommentMarkerPos(line, pos);
}

bool IsRemStatement(std::string_view line, size_t at) {
  // A line number only begins a line: after a colon it is not one.
  at = at == 0 ? KeywordStart(line) : SkipBlanks(line, at);
  if (!KeywordAt(line, at, "REM")) return false;
  return line.size() == at + 3 || !ContinuesName(line[at + 3]);
}

size_t CommentStartPos(std::string_view line) {
  if (IsRemStatement(line)) return KeywordStart(line) + 1;
  // Most lines hold no apostrophe and no second statement.
  if (std::memchr(line.data(), kApostrophe, line.size()) == nullptr &&
      std::memchr(line.data(), kColon, line.size()) == nullptr)
    return 0;
  bool odd = false;
  bool data = IsDataStatement(line);
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == kQuote) {
      odd = !odd;
    } else if (odd) {
      continue;
    } else if (c == kColon) {
      if (IsRemStatement(line, i + 1)) return SkipBlanks(line, i + 1) + 1;
      data = IsDataStatement(line.substr(i + 1));
    } else if (c == kApostrophe && !data) {
      return i + 1;
    }
  }
  return 0;
}

namespace {

Filtered FilterEveryComment(std::string_view line) {
  const size_t pos = CommentStartPos(line);
  if (pos == 0) return {Verdict::kKeep, line};
  // The remark begins after the apostrophe or after REM.
  size_t comment = line[pos - 1] == kApostrophe ? pos : pos + 2;
  while (comment < line.size() && line[comment] == kBlank) ++comment;
  if (comment < line.size() && line[comment] == kMetacommand) return {Verdict::kKeep, line};
  const std::string_view code = line.substr(0, pos - 1);
  size_t length = code.size();
  while (length > 0 && IsBlankOrTab(code[length - 1])) --length;
  if (length == 0) return {Verdict::kDrop, {}};
  const std::string_view trimmed = code.substr(0, length);
  if (!IsLineNumber(code)) return {Verdict::kCut, trimmed};
  // A line that already is its number and an empty comment stays as it is,
  // and is not counted again.
  if (line.size() == length + kEmptyCommentText.size() && pos == line.size() &&
      line[length] == kBlank)
    return {Verdict::kKeep, line};
  return {Verdict::kEmptyComment, trimmed};
}

}  // namespace

Filtered FilterLine(std::string_view line, CommentMode mode) {
  if (mode == CommentMode::kAll) return FilterEveryComment(line);
  const size_t pos = CommentMarkerPos(line);
  if (pos == 0 || IsMetacommand(line, pos)) return {Verdict::kKeep, line};
  const std::string_view code = line.substr(0, pos - 1);
  if (OnlyBlanksAndTabs(code)) return {Verdict::kDrop, {}};
  if (IsLineNumber(code)) return {Verdict::kEmptyComment, code};
  return {Verdict::kCut, code};
}

}  // namespace strip
