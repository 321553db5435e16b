#include "strip/plain_lines.h"

#include <algorithm>
#include <bit>
#include <string_view>

#include "strip/text_bytes.h"

// On x86-64 the loop is built twice, for the baseline and for processors
// with the x86-64-v3 bit instructions, and the loader picks one (where it
// can: an ELF loader's indirect functions).
#if defined(__x86_64__) && defined(__ELF__)
#define KLOVET_BIT_CLONES [[gnu::target_clones("arch=x86-64-v3", "default")]]
#else
#define KLOVET_BIT_CLONES
#endif

namespace strip {
namespace {

using Field = uint64_t ByteClasses::*;
constexpr size_t kNone = ~size_t{0};
constexpr Field kEnds = &ByteClasses::ends;
constexpr Field kUnusual = &ByteClasses::unusual;
constexpr Field kMarkers = &ByteClasses::markers;
constexpr Field kApostrophes = &ByteClasses::apostrophes;
constexpr Field kSpaces = &ByteClasses::spaces;
constexpr Field kLetters = &ByteClasses::letters;
constexpr Field kData = &ByteClasses::data;
constexpr Field kQuoted = &ByteClasses::quoted;
constexpr Field kColons = &ByteClasses::colons;

// Bits of the word of byte i from i on, and up to i.
uint64_t From(size_t i) {
  return ~uint64_t{0} << (i % 64);
}
uint64_t Through(size_t i) {
  return ~uint64_t{0} >> (63 - i % 64);
}

// a when choose, else b, by arithmetic: where the choice is as good as
// random, a branch would be mispredicted half of the time.
size_t Choose(bool choose, size_t a, size_t b) {
  return b + ((a - b) & (0 - static_cast<size_t>(choose)));
}

// The low width bits, for width from 0 to 64.
uint64_t Low(size_t width) {
  return ((uint64_t{1} << (width & 63)) - 1) | (0 - static_cast<uint64_t>(width >> 6));
}

// The top width bits, for width from 1 to 64.
uint64_t Top(size_t width) {
  return ~(~uint64_t{0} >> 1 >> (width - 1));
}

class Scan {
 public:
  explicit Scan(const ClassifiedBytes& bytes) : c_(bytes.classes), size_(bytes.size) {}

  bool Has(Field f, size_t i) const { return (c_[i / 64].*f >> (i % 64) & 1) != 0; }

  // The bits of field f for the 64 bytes from a on: bit k stands for byte
  // a + k. Most lines are shorter than that, so one window answers for a
  // whole line without a loop. The clear block after the last makes the
  // next block always readable.
  uint64_t Ahead(Field f, size_t a) const {
    const size_t w = a / 64, shift = a % 64;
    // Two shifts for the next block's part: a shift by 64 is not defined.
    return c_[w].*f >> shift | (c_[w + 1].*f << 1) << (63 - shift);
  }
  // The bits of field f for the 64 bytes before b: bit 63 - k stands for
  // byte b - 1 - k. The clear block before the first makes the previous
  // block always readable.
  uint64_t Behind(Field f, size_t b) const {
    const ptrdiff_t w = static_cast<ptrdiff_t>((b - 1) / 64);
    const size_t shift = 63 - (b - 1) % 64;
    return c_[w].*f << shift | (c_[w - 1].*f >> 1) >> (63 - shift);
  }

  // The start of the line that holds byte at: the byte after the last line
  // end in [floor, at), or floor, where every end there is an LF (alone or
  // of a CR LF).
  size_t LineStart(size_t floor, size_t at) const {
    const size_t reach = at - floor;
    if (reach == 0) return floor;
    // The ends in the window that lie at or after floor, and a stand-in end
    // just before floor (the bit below them) where the window reaches it.
    const uint64_t in = Top(Choose(reach < 64, reach, 64));
    const uint64_t floor_end = in >> 1 & ~in;
    const uint64_t ends = (Behind(kEnds, at) & in) | floor_end;
    if (ends != 0) [[likely]]
      return at - static_cast<size_t>(__builtin_clzll(ends));
    const size_t end = Previous(kEnds, at, floor);
    return end == kNone ? floor : end + 1;
  }
  // The first line end at or after from, or size.
  size_t LineEnd(size_t from) const {
    if (from >= size_) return size_;
    const uint64_t ends = Ahead(kEnds, from);
    if (ends != 0) return std::min(size_, from + static_cast<size_t>(__builtin_ctzll(ends)));
    return Next(kEnds, from);
  }

  // The first byte at or after from in field f or g, or size.
  size_t Next(Field f, Field g, size_t from) const {
    if (from >= size_) return size_;
    size_t w = from / 64;
    uint64_t bits = (c_[w].*f | c_[w].*g) & From(from);
    const size_t last = (size_ - 1) / 64;
    while (bits == 0) {
      if (w == last) return size_;
      ++w;
      bits = c_[w].*f | c_[w].*g;
    }
    return std::min(size_, w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
  }
  size_t Next(Field f, size_t from) const { return Next(f, f, from); }

  // The last byte of field f in [floor, before), or kNone.
  size_t Previous(Field f, size_t before, size_t floor) const {
    if (before <= floor) return kNone;
    size_t w = (before - 1) / 64;
    uint64_t bits = c_[w].*f & Through(before - 1);
    while (bits == 0) {
      if (w * 64 <= floor) return kNone;
      --w;
      bits = c_[w].*f;
    }
    const size_t at = w * 64 + 63 - static_cast<size_t>(__builtin_clzll(bits));
    return at >= floor ? at : kNone;
  }

  // The first byte at or after from, the start of a line, that the loop
  // must look at, or size: where a comment may start (in field comments, or
  // a REM with kRems) outside quoted text, an unusual byte or end, or the end
  // of a line with an odd number of quotes, after which the next line starts
  // outside quoted text again. Until such an end, the parity of the quotes since the
  // buffer's start differs from that since the line's start by the parity
  // before from.
  template <bool kRems>
  size_t NextEvent(Field comments, size_t from) const {
    if (from >= size_) return size_;
    const uint64_t flip = from > 0 && Has(kQuoted, from - 1) ? ~uint64_t{0} : 0;
    auto events = [&](size_t w) {
      const ByteClasses& block = c_[w];
      const uint64_t quoted = block.quoted ^ flip;
      const uint64_t starts = kRems ? block.*comments | block.rems : block.*comments;
      return (starts & ~quoted) | block.unusual | (block.ends & quoted);
    };
    // Two blocks at a time: most events lie within the next 128 bytes, and
    // the loop's end is then not a branch on where.
    size_t w = from / 64;
    uint64_t low = events(w) & From(from);
    const size_t last = (size_ - 1) / 64;
    for (;;) {
      const uint64_t high = events(w + 1);
      if ((low | high) != 0) [[likely]] {
        const size_t in_low = static_cast<size_t>(std::countr_zero(low));
        const size_t at =
            w * 64 + Choose(low != 0, in_low, 64 + static_cast<size_t>(std::countr_zero(high)));
        return std::min(size_, at);
      }
      if (w + 1 >= last) return size_;
      w += 2;
      low = events(w);
    }
  }

  // The end of the code [start, at) without the blanks and TABs at its end.
  size_t TrimmedEnd(size_t start, size_t at) const {
    const size_t reach = at - start;
    if (reach == 0) return start;
    // A stand-in for byte start - 1 answers when the code is only blanks.
    const size_t width = Choose(reach < 64, reach, 64);
    const uint64_t start_other = uint64_t{1} << 62 >> (width - 1);
    const uint64_t others = (~Behind(kSpaces, at) & Top(width)) | start_other;
    if (others != 0) [[likely]]
      return at - static_cast<size_t>(__builtin_clzll(others));
    for (size_t to = at - 64; to > start;) {
      const size_t step = std::min<size_t>(to - start, 64);
      const uint64_t before = ~Behind(kSpaces, to) & Top(step);
      if (before != 0) return to - static_cast<size_t>(__builtin_clzll(before));
      to -= step;
    }
    return start;
  }

  // Whether a byte of field f lies in [a, b).
  bool Any(Field f, size_t a, size_t b) const {
    if (b - a <= 64) [[likely]]
      return (Ahead(f, a) & Low(b - a)) != 0;
    return Next(f, a) < b;
  }

  enum class Code { kWords, kBlank, kOther };

  // What --all needs of a code part [a, b): its kind and its end without
  // the blanks and TABs at its end. A part of up to 64 bytes is answered
  // from one window.
  struct Part {
    Code code;
    size_t trimmed_end;
  };
  [[gnu::always_inline]] Part PartOf(size_t a, size_t b) const {
    if (b - a > 64) [[unlikely]]
      return {CodeOf(a, b), TrimmedEnd(a, b)};
    const Window part = WindowOf(a, b);
    // By arithmetic, with a stand-in bit for an empty mask: whether a part
    // is blank is as good as random, and a branch on it mispredicted.
    const size_t none = static_cast<size_t>((~part.others & (part.others - 1)) >> 63);
    return {KindOf(part.data, part.letters, part.others),
            a + 64 - static_cast<size_t>(__builtin_clzll(part.others | 1)) - none};
  }
  // What the code part [a, b) holds: a letter and no "DATA", only blanks and
  // TABs (or nothing), or anything else.
  Code CodeOf(size_t a, size_t b) const {
    if (b - a <= 64) {
      const Window part = WindowOf(a, b);
      return KindOf(part.data, part.letters, part.others);
    }
    uint64_t letters = 0, data = 0, others = 0;
    const size_t first = a / 64, last = (b - 1) / 64;
    for (size_t w = first; w <= last; ++w) {
      uint64_t in = ~uint64_t{0};
      if (w == first) in &= From(a);
      if (w == last) in &= Through(b - 1);
      letters |= c_[w].letters & in;
      data |= c_[w].data & in;
      others |= ~c_[w].spaces & in;
    }
    return KindOf(data != 0, letters, others);
  }

 private:
  // The masks of a code part [a, b) of up to 64 bytes, from one window each:
  // its letters, its bytes other than blanks and TABs, and whether it holds
  // "DATA". An empty part has none.
  struct Window {
    uint64_t letters;
    uint64_t others;
    bool data;
  };
  Window WindowOf(size_t a, size_t b) const {
    const uint64_t in = Low(b - a);
    return {Ahead(kLetters, a) & in, ~Ahead(kSpaces, a) & in, (Ahead(kData, a) & in) != 0};
  }
  // The kind of a code part from its masks, chosen without a branch: whether
  // a line is cut or dropped is as good as random.
  static Code KindOf(bool data, uint64_t letters, uint64_t others) {
    const Code words_or_blank = letters != 0 ? Code::kWords : Code::kBlank;
    return data || (others != 0 && letters == 0) ? Code::kOther : words_or_blank;
  }

  const ByteClasses* c_;
  size_t size_;
};

// A byte that goes on with a name: a letter, a digit or a dot.
bool IsNameByte(char c) {
  const char upper = static_cast<char>(c & ~0x20);
  return (upper >= 'A' && upper <= 'Z') || (c >= '0' && c <= '9') || c == '.';
}

}  // namespace

size_t FindLongLine(const ByteClasses* classes, size_t from, size_t blocks, size_t& after) {
  for (size_t block = from; block < blocks; ++block) {
    if (classes[block].ends != 0) continue;
    size_t end = block;
    while (end < blocks && classes[end].ends == 0) ++end;
    if (end - block >= kLongLineBlocks) {
      after = end;
      return block;
    }
    block = end;
  }
  after = blocks;
  return blocks;
}

namespace {

// The loop for one mode, built once for each: the other mode's steps and
// the test between them stay out of it.
template <CommentMode mode, class Out>
[[gnu::always_inline]] inline PlainLines FilterIn(const ClassifiedBytes& bytes, Out& out) {
  const Scan scan(bytes);
  const char* base = bytes.base;
  const size_t size = bytes.size;
  auto span = [base](size_t a, size_t b) { return std::string_view(base + a, b - a); };
  PlainLines result{0, 0, 0, false};
  size_t pos = bytes.from;  // the next line to settle
  size_t run = pos;         // the first byte of the kept lines not yet written
  size_t stop;              // where the lines settled here end
  // A whole line [start, end) with its end [end, next) that the masks do not
  // settle goes through the exact rule here; what it keeps of the line is
  // always a prefix of it, and goes out with the line's own end.
  auto exactly = [&](size_t start, size_t end, size_t next) {
    const Filtered filtered = FilterLine(span(start, end), mode);
    const size_t kept = start + filtered.text.size();
    switch (filtered.verdict) {
      case Verdict::kKeep:
        result.last_dropped = false;
        return;
      case Verdict::kCut:
        out.WriteFromInput(base + run, kept - run, base + end, next - end);
        ++result.cut;
        result.last_dropped = false;
        break;
      case Verdict::kEmptyComment:
        out.WriteFromInput(base + run, kept - run, base + end, 0);
        out.WriteLine(kEmptyCommentText, span(end, next));
        ++result.dropped;
        result.last_dropped = true;
        break;
      case Verdict::kDrop:
        out.WriteFromInput(base + run, start - run, base + end, 0);
        ++result.dropped;
        result.last_dropped = true;
        break;
    }
    run = next;
  };
  // Whether the whole line [start, end) is one DATA statement: no colon, and
  // past blanks, TABs, a line number and blanks and TABs again the keyword,
  // not followed by a byte of a name. Every apostrophe in it is data.
  auto one_data_statement = [&](size_t start, size_t end) {
    if (scan.Any(kColons, start, end)) return false;
    size_t at = start;
    while (at < end && (base[at] == kBlank || base[at] == kTab)) ++at;
    while (at < end && base[at] >= '0' && base[at] <= '9') ++at;
    while (at < end && (base[at] == kBlank || base[at] == kTab)) ++at;
    if (at >= end || !scan.Has(kData, at)) return false;
    return at + 4 == end || !IsNameByte(base[at + 4]);
  };
  // Whether the code part [start, trimmed_end) is a line number.
  auto line_number = [&](size_t start, size_t trimmed_end) {
    return IsLineNumber(span(start, trimmed_end));
  };
  // The line number that ends at number_end with an empty comment and the
  // line's own end [end, next), counted.
  auto empty_comment = [&](size_t number_end, size_t end, size_t next) {
    out.WriteFromInput(base + run, number_end - run, base + end, 0);
    out.WriteLine(kEmptyCommentText, span(end, next));
    run = next;
    ++result.dropped;
    result.last_dropped = true;
  };
  // Under --all a comment may start at an apostrophe or at a REM.
  constexpr bool all = mode == CommentMode::kAll;
  constexpr Field comments = all ? kApostrophes : kMarkers;
  for (;;) {
    // Lines without a comment outside quoted text or an unusual byte are
    // kept as they stand.
    const size_t event = scan.NextEvent<all>(comments, pos);
    if (event == size) {
      const size_t last_end = scan.Previous(kEnds, size, pos);
      stop = last_end == kNone ? pos : last_end + 1;
      if (stop > pos) result.last_dropped = false;
      break;
    }
    // Every end before the event is an LF, alone or of a CR LF.
    const size_t start = scan.LineStart(pos, event);
    stop = start;
    result.last_dropped = result.last_dropped && start == pos;
    if (scan.Has(kUnusual, event)) break;
    if (scan.Has(kEnds, event)) {
      // The end of a line with text left open: kept, and the next line
      // starts outside quoted text.
      pos = event + 1;
      result.last_dropped = false;
      continue;
    }
    const size_t feed = scan.LineEnd(event + 1);
    if (feed == size || scan.Has(kUnusual, feed)) break;
    const size_t marker = event;
    pos = feed + 1;
    // The line's text ends before its LF, or before the CR of its CR LF; a
    // line cut keeps that end.
    const size_t end = feed - (base[feed - 1] == kReturn);
    const size_t end_size = pos - end;
    if constexpr (mode == CommentMode::kAll) {
      // The first REM or apostrophe outside quotes: no REM statement and no
      // apostrophe comment stands before it.
      const bool rem = base[marker] != kApostrophe;
      const size_t remark = marker + Choose(rem, 3, 1);
      // A comment that begins with "$", blanks skipped, is a metacommand.
      // Its first two bytes settle it without a branch for all but those
      // that begin with two blanks (the line's end lies after it).
      const char first = base[remark], second = base[remark + 1];
      bool metacommand = (first == kMetacommand) | ((first == kBlank) & (second == kMetacommand));
      if ((first == kBlank) & (second == kBlank)) [[unlikely]] {
        size_t after = remark + 2;
        while (after < end && base[after] == kBlank) ++after;
        metacommand = after < end && base[after] == kMetacommand;
      }
      const Scan::Part part = scan.PartOf(start, marker);
      const Scan::Code code = part.code;
      if (rem) {
        // A REM statement: not a name, and at the line's start, after a line
        // number or after a colon (outside quotes, as the REM is). A REM
        // that is none is left to the exact rule.
        const bool name = ContinuesName(first);
        const bool number =
            code == Scan::Code::kOther && !name && line_number(start, part.trimmed_end);
        const bool statement =
            !name && (code == Scan::Code::kBlank || number ||
                      (code == Scan::Code::kWords && scan.Has(kColons, part.trimmed_end - 1)));
        if (!statement) {
          exactly(start, end, pos);
          continue;
        }
        if (metacommand) {
          // REM $DYNAMIC stays whole.
          result.last_dropped = false;
          continue;
        }
        if (number) {
          empty_comment(part.trimmed_end, end, pos);
          continue;
        }
      } else if (metacommand) [[unlikely]] {
        // A metacommand line such as '$INCLUDE: 'x.bi' stays whole. Rare,
        // so tested first: a test on whether the part is blank would be a
        // branch as good as random.
        if (code == Scan::Code::kBlank)
          result.last_dropped = false;
        else
          exactly(start, end, pos);
        continue;
      } else if (code == Scan::Code::kOther) [[unlikely]] {
        if (line_number(start, part.trimmed_end)) {
          // A line that already is its number, a blank and an apostrophe
          // stays as it is.
          if (end == marker + 1 && part.trimmed_end + 1 == marker &&
              base[part.trimmed_end] == kBlank)
            result.last_dropped = false;
          else
            empty_comment(part.trimmed_end, end, pos);
        } else if (one_data_statement(start, end)) {
          result.last_dropped = false;
        } else {
          exactly(start, end, pos);
        }
        continue;
      }
      // Cut before the comment and the blanks and TABs before it, or
      // dropped. No DATA and no REM stands in a code part of words, so the
      // first apostrophe starts the comment also after a colon.
      const bool cut = code == Scan::Code::kWords;
      const size_t kept = Choose(cut, part.trimmed_end, start);
      out.WriteFromInput(base + run, kept - run, base + end, Choose(cut, end_size, 0));
      run = pos;
      result.dropped += cut ? 0 : 1;
      result.cut += cut;
      result.last_dropped = !cut;
      continue;
    }
    const size_t code_end = marker - 1;
    const char after = marker + 2 < end ? base[marker + 2] : kNul;
    const Scan::Code code = scan.CodeOf(start, code_end);
    if (after == kBlank || after == kMetacommand || code == Scan::Code::kOther) {
      if (after != kBlank && after != kMetacommand && one_data_statement(start, end))
        result.last_dropped = false;
      else
        exactly(start, end, pos);
      continue;
    }
    // Cut before the marker, or dropped.
    const bool cut = code == Scan::Code::kWords;
    out.WriteFromInput(base + run, Choose(cut, code_end, start) - run, base + end,
                       Choose(cut, end_size, 0));
    run = pos;
    result.dropped += cut ? 0 : 1;
    result.cut += cut;
    result.last_dropped = !cut;
  }
  if (stop > run) out.WriteFromInput(base + run, stop - run, base + stop, 0);
  result.taken = stop - bytes.from;
  return result;
}

}  // namespace

KLOVET_BIT_CLONES PlainLines FilterPlainLines(const ClassifiedBytes& bytes, platform::Channel& out,
                                              CommentMode mode) {
  if (mode == CommentMode::kAll) return FilterIn<CommentMode::kAll>(bytes, out);
  return FilterIn<CommentMode::kMarked>(bytes, out);
}

KLOVET_BIT_CLONES PlainLines FilterPlainLines(const ClassifiedBytes& bytes, PieceText& out,
                                              CommentMode mode) {
  if (mode == CommentMode::kAll) return FilterIn<CommentMode::kAll>(bytes, out);
  return FilterIn<CommentMode::kMarked>(bytes, out);
}

size_t NextLineStart(const ClassifiedBytes& bytes, size_t at) {
  const size_t end = Scan(bytes).Next(kEnds, at);
  return end == bytes.size ? end : end + 1;
}

}  // namespace strip
