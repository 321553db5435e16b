#include "strip/plain_lines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "files/line_copy.h"
#include "strip/byte_names.h"

// On x86-64 the loop is built twice, for the baseline and for processors
// with the x86-64-v3 bit instructions, and the loader picks one (where it
// can: an ELF loader's indirect functions). A sanitizer build takes the
// baseline alone: the resolver would run instrumented code before the
// sanitizer is ready.
#if defined(__x86_64__) && defined(__ELF__) && !defined(KLOVET_SANITIZED) && \
    !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define KLOVET_CLONES_FOR_X86_64_V3 [[gnu::target_clones("arch=x86-64-v3", "default")]]
#else
#define KLOVET_CLONES_FOR_X86_64_V3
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

// Bits of the word of byte i from i on, and up to i.
uint64_t From(size_t i) {
  return ~uint64_t{0} << (i % 64);
}
uint64_t Through(size_t i) {
  return ~uint64_t{0} >> (63 - i % 64);
}

// when_true when condition holds, else when_false, by arithmetic: where the
// condition is as good as random, a branch would be mispredicted half of the
// time.
size_t SelectWithoutBranch(bool condition, size_t when_true, size_t when_false) {
  return when_false + ((when_true - when_false) & (0 - static_cast<size_t>(condition)));
}

// The low width bits, for width from 0 to 64.
uint64_t Low(size_t width) {
  return ((uint64_t{1} << (width & 63)) - 1) | (0 - static_cast<uint64_t>(width >> 6));
}

// The top width bits, for width from 1 to 64.
uint64_t Top(size_t width) {
  return ~(~uint64_t{0} >> 1 >> (width - 1));
}

// The byte classes of a buffer's bytes [0, size), read by field and
// position: where its lines start and end, where the loop must look next,
// and what a code part holds.
class BufferClasses {
 public:
  explicit BufferClasses(const ClassifiedBytes& bytes) : c_(bytes.classes), size_(bytes.size) {}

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
    const uint64_t in = Top(SelectWithoutBranch(reach < 64, reach, 64));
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
            w * 64 +
            SelectWithoutBranch(low != 0, in_low, 64 + static_cast<size_t>(std::countr_zero(high)));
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
    const size_t width = SelectWithoutBranch(reach < 64, reach, 64);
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

// Every run of kLongLineBlocks blocks holds one of every so many blocks: only
// those are looked at first, and the run around one without a line end.
constexpr size_t kLongLineStride = kLongLineBlocks / 2;

size_t FindLongLine(const ByteClasses* classes, size_t from, size_t blocks, size_t& after) {
  for (size_t sample = from; sample < blocks; sample += kLongLineStride) {
    if (classes[sample].ends != 0) continue;
    size_t start = sample, end = sample;
    while (start > from && classes[start - 1].ends == 0) --start;
    while (end < blocks && classes[end].ends == 0) ++end;
    if (end - start >= kLongLineBlocks) {
      after = end;
      return start;
    }
  }
  after = blocks;
  return blocks;
}

namespace {

using Code = BufferClasses::Code;
using Part = BufferClasses::Part;

// A whole line the loop stops at: its text [start, end), the first place
// outside quotes where a comment may start at marker, and its own end
// [end, next), an LF or a CR LF.
struct CommentLine {
  size_t start;
  size_t marker;
  size_t end;
  size_t next;
};

// One pass of the filter for one mode over the whole lines of a buffer,
// built once for each mode: the other mode's steps and the test between
// them stay out of it. Each step is inlined into the loop, so what the pass
// holds stays in registers: one step out of line would take the pass's
// address, and --all measured 7 % slower with the exact rule's steps so.
template <CommentMode mode, class Out>
class PlainLinesPass {
 public:
  PlainLinesPass(const ClassifiedBytes& bytes, Out& out)
      : classes_(bytes),
        base_(bytes.base),
        size_(bytes.size),
        from_(bytes.from),
        out_(out),
        run_(bytes.from),
        to_(out.Cursor()),
        limit_(out.Limit()) {}

  // Settles the lines from the buffer's from on, up to the first with an
  // unusual byte or end or one that does not end inside the buffer, writes
  // what they leave and returns what they came to.
  [[gnu::always_inline]] SettledLines Run() {
    size_t pos = from_;  // the next line to settle
    size_t stop;         // where the lines settled here end
    for (;;) {
      // Lines without a comment outside quoted text or an unusual byte are
      // kept as they stand.
      const size_t event = classes_.NextEvent<kAll>(kComments, pos);
      if (event == size_) {
        stop = KeepTheRest(pos);
        break;
      }
      // Every end before the event is an LF, alone or of a CR LF.
      const size_t start = classes_.LineStart(pos, event);
      stop = start;
      result_.last_dropped = result_.last_dropped && start == pos;
      if (classes_.Has(kUnusual, event)) break;
      if (classes_.Has(kEnds, event)) {
        // The end of a line with text left open: kept, and the next line
        // starts outside quoted text.
        pos = event + 1;
        result_.last_dropped = false;
        continue;
      }
      const size_t feed = classes_.LineEnd(event + 1);
      if (feed == size_ || classes_.Has(kUnusual, feed)) break;
      pos = feed + 1;
      // The line's text ends before its LF, or before the CR of its CR LF; a
      // line cut keeps that end.
      const CommentLine line{start, event, feed - (base_[feed - 1] == kReturn), pos};
      if constexpr (kAll)
        SettleFirstComment(line);
      else
        SettleMarker(line);
    }
    if (stop > run_) Put(stop - run_, base_ + stop, 0);
    if constexpr (kHeldEnd) out_.SetCursor(to_);
    result_.taken = stop - from_;
    return result_;
  }

 private:
  // Under --all a comment may start at an apostrophe or at a REM.
  static constexpr bool kAll = mode == CommentMode::kAll;
  static constexpr Field kComments = kAll ? kApostrophes : kMarkers;
  // By default the pass holds the output's end itself (see Put); under --all,
  // whose loop holds more, that measured slower, and it writes through the
  // output.
  static constexpr bool kHeldEnd = !kAll;

  // The bytes [a, b) of the buffer.
  [[gnu::always_inline]] std::string_view Span(size_t a, size_t b) const {
    return std::string_view(base_ + a, b - a);
  }

  // The lines from pos on hold no event: every whole one is kept. Returns
  // the end of the last, or pos when none ends in the buffer.
  [[gnu::always_inline]] size_t KeepTheRest(size_t pos) {
    const size_t last_end = classes_.Previous(kEnds, size_, pos);
    const size_t stop = last_end == kNone ? pos : last_end + 1;
    if (stop > pos) result_.last_dropped = false;
    return stop;
  }

  // Under --all: the first REM or apostrophe outside quotes stands at the
  // line's marker, so no REM statement and no apostrophe comment stands
  // before it.
  [[gnu::always_inline]] void SettleFirstComment(const CommentLine& line) {
    const bool rem = base_[line.marker] != kApostrophe;
    const size_t remark = line.marker + SelectWithoutBranch(rem, 3, 1);
    const bool metacommand = StartsMetacommand(remark, line.end);
    const Part part = classes_.PartOf(line.start, line.marker);
    if (rem) {
      if (SettledRem(line, part, ContinuesName(base_[remark]), metacommand)) return;
    } else if (metacommand) [[unlikely]] {
      // A metacommand line such as '$INCLUDE: 'x.bi' stays whole. Rare,
      // so tested first: a test on whether the part is blank would be a
      // branch as good as random.
      if (part.code == Code::kBlank)
        Kept();
      else
        Exactly(line);
      return;
    } else if (part.code == Code::kOther) [[unlikely]] {
      SettleAfterOtherCode(line, part);
      return;
    }
    // Cut before the comment and the blanks and TABs before it, or
    // dropped. No DATA and no REM stands in a code part of words, so the
    // first apostrophe starts the comment also after a colon.
    CutOrDrop(part.code == Code::kWords, part.trimmed_end, line);
  }

  // Whether the comment whose text starts at remark begins with "$", blanks
  // skipped: a metacommand. Its first two bytes settle it without a branch
  // for all but those that begin with two blanks (the line's end lies after
  // them).
  [[gnu::always_inline]] bool StartsMetacommand(size_t remark, size_t end) const {
    const char first = base_[remark], second = base_[remark + 1];
    bool metacommand = (first == kMetacommand) | ((first == kBlank) & (second == kMetacommand));
    if ((first == kBlank) & (second == kBlank)) [[unlikely]] {
      size_t after = remark + 2;
      while (after < end && base_[after] == kBlank) ++after;
      metacommand = after < end && base_[after] == kMetacommand;
    }
    return metacommand;
  }

  // A REM at the line's marker after the code part, name telling whether a
  // byte of a name follows it. A REM statement stands at the line's start,
  // after a line number or after a colon (outside quotes, as the REM is): a
  // REM that is none goes to the exact rule, REM $DYNAMIC stays whole, and
  // one after a line number leaves the number's empty comment. Returns false
  // for the rest, a REM statement after only blanks and TABs or after a
  // colon, which is cut or dropped as an apostrophe comment is.
  [[gnu::always_inline]] bool SettledRem(const CommentLine& line, const Part& part, bool name,
                                         bool metacommand) {
    const Code code = part.code;
    const bool number = code == Code::kOther && !name && IsNumber(line.start, part.trimmed_end);
    const bool statement =
        !name && (code == Code::kBlank || number ||
                  (code == Code::kWords && base_[part.trimmed_end - 1] == kColon));
    if (!statement) {
      Exactly(line);
      return true;
    }
    if (metacommand) {
      // REM $DYNAMIC stays whole.
      Kept();
      return true;
    }
    if (number) {
      EmptyComment(part.trimmed_end, line);
      return true;
    }
    return false;
  }

  // An apostrophe after a code part that is neither words nor blank: after
  // a line number the number's empty comment, in a line that is one DATA
  // statement data, else the exact rule's.
  [[gnu::always_inline]] void SettleAfterOtherCode(const CommentLine& line, const Part& part) {
    if (IsNumber(line.start, part.trimmed_end)) {
      // A line that already is its number, a blank and an apostrophe
      // stays as it is.
      if (line.end == line.marker + 1 && part.trimmed_end + 1 == line.marker &&
          base_[part.trimmed_end] == kBlank)
        Kept();
      else
        EmptyComment(part.trimmed_end, line);
    } else if (OneDataStatement(line.start, line.end)) {
      Kept();
    } else {
      Exactly(line);
    }
  }

  // By default: the line's first marker outside quotes. One followed by a
  // blank or "$", or after a code part that is neither words nor blank, is
  // left to the exact rule, unless the line is one DATA statement.
  [[gnu::always_inline]] void SettleMarker(const CommentLine& line) {
    const size_t code_end = line.marker - 1;
    const char after = line.marker + 2 < line.end ? base_[line.marker + 2] : kNul;
    const Code code = classes_.CodeOf(line.start, code_end);
    if (after == kBlank || after == kMetacommand || code == Code::kOther) {
      if (after != kBlank && after != kMetacommand && OneDataStatement(line.start, line.end))
        Kept();
      else
        Exactly(line);
      return;
    }
    // Cut before the marker, or dropped.
    CutOrDrop(code == Code::kWords, code_end, line);
  }

  // The line cut at kept_end with its own end when cut, else dropped,
  // chosen by arithmetic: whether a line is cut or dropped is as good as
  // random.
  [[gnu::always_inline]] void CutOrDrop(bool cut, size_t kept_end, const CommentLine& line) {
    Put(SelectWithoutBranch(cut, kept_end, line.start) - run_, base_ + line.end,
        SelectWithoutBranch(cut, line.next - line.end, 0));
    run_ = line.next;
    result_.dropped += cut ? 0 : 1;
    result_.cut += cut;
    result_.last_dropped = !cut;
  }

  // A line that the masks do not settle goes through the exact rule here;
  // what it keeps of the line is always a prefix of it, and goes out with
  // the line's own end.
  [[gnu::always_inline]] void Exactly(const CommentLine& line) {
    const Filtered filtered = FilterLine(Span(line.start, line.end), mode);
    const size_t kept = line.start + filtered.text.size();
    switch (filtered.verdict) {
      case Verdict::kKeep:
        Kept();
        return;
      case Verdict::kCut:
        Put(kept - run_, base_ + line.end, line.next - line.end);
        ++result_.cut;
        result_.last_dropped = false;
        break;
      case Verdict::kEmptyComment:
        Put(kept - run_, base_ + line.end, 0);
        WriteLine(kEmptyCommentText, Span(line.end, line.next));
        ++result_.dropped;
        result_.last_dropped = true;
        break;
      case Verdict::kDrop:
        Put(line.start - run_, base_ + line.end, 0);
        ++result_.dropped;
        result_.last_dropped = true;
        break;
    }
    run_ = line.next;
  }

  // The line number that ends at number_end with an empty comment and the
  // line's own end, counted.
  [[gnu::always_inline]] void EmptyComment(size_t number_end, const CommentLine& line) {
    Put(number_end - run_, base_ + line.end, 0);
    WriteLine(kEmptyCommentText, Span(line.end, line.next));
    run_ = line.next;
    ++result_.dropped;
    result_.last_dropped = true;
  }

  // Writes the kept bytes [run_, run_ + size), then end_size bytes (0 to 2)
  // at end, a line's end. With kHeldEnd into the output's free room from
  // to_, through the output when the room is short: the output's end is only
  // taken up again at the pass's end or around another write, and held here
  // it stays in a register across the copies.
  [[gnu::always_inline]] void Put(size_t size, const char* end, size_t end_size) {
    if constexpr (!kHeldEnd) {
      out_.WriteFromInput(base_ + run_, size, end, end_size);
      return;
    }
    if (size + platform::kLineCopySlack > static_cast<size_t>(limit_ - to_)) [[unlikely]] {
      out_.SetCursor(to_);
      out_.WriteFromInput(base_ + run_, size, end, end_size);
      Resume();
      return;
    }
    platform::CopyLines(to_, base_ + run_, size, end);
    to_ += size + end_size;
  }
  // Writes text and the line end end through the output.
  void WriteLine(std::string_view text, std::string_view end) {
    if constexpr (kHeldEnd) out_.SetCursor(to_);
    out_.WriteLine(text, end);
    if constexpr (kHeldEnd) Resume();
  }
  // Takes up the output's free room again after a write through it.
  [[gnu::always_inline]] void Resume() {
    to_ = out_.Cursor();
    limit_ = out_.Limit();
  }

  // The line stays as it stands: it goes out with the run of kept lines.
  [[gnu::always_inline]] void Kept() { result_.last_dropped = false; }

  // Whether the code part [start, trimmed_end) is a line number.
  [[gnu::always_inline]] bool IsNumber(size_t start, size_t trimmed_end) const {
    return IsLineNumber(Span(start, trimmed_end));
  }

  // Whether the whole line [start, end) is one DATA statement: no colon, and
  // past blanks, TABs, a line number and blanks and TABs again the keyword,
  // not followed by a byte of a name. Every apostrophe in it is data.
  [[gnu::always_inline]] bool OneDataStatement(size_t start, size_t end) const {
    if (std::memchr(base_ + start, kColon, end - start) != nullptr) return false;
    size_t at = start;
    while (at < end && (base_[at] == kBlank || base_[at] == kTab)) ++at;
    while (at < end && base_[at] >= '0' && base_[at] <= '9') ++at;
    while (at < end && (base_[at] == kBlank || base_[at] == kTab)) ++at;
    if (at >= end || !classes_.Has(kData, at)) return false;
    return at + 4 == end || !IsNameByte(base_[at + 4]);
  }

  const BufferClasses classes_;
  const char* const base_;
  const size_t size_;
  const size_t from_;
  Out& out_;
  SettledLines result_{0, 0, 0, false};
  size_t run_;   // the first byte of the kept lines not yet written
  char* to_;     // with kHeldEnd, the output's end while the pass writes
  char* limit_;  // the end of the output's buffer
};

// The pass for mode over the lines of bytes, into out.
template <CommentMode mode, class Out>
[[gnu::always_inline]] inline SettledLines FilterIn(const ClassifiedBytes& bytes, Out& out) {
  return PlainLinesPass<mode, Out>(bytes, out).Run();
}

}  // namespace

KLOVET_CLONES_FOR_X86_64_V3 SettledLines FilterPlainLines(const ClassifiedBytes& bytes,
                                                          platform::TextOutput& out,
                                                          CommentMode mode) {
  if (mode == CommentMode::kAll) return FilterIn<CommentMode::kAll>(bytes, out);
  return FilterIn<CommentMode::kMarked>(bytes, out);
}

size_t NextLineStart(const ClassifiedBytes& bytes, size_t at) {
  const size_t end = BufferClasses(bytes).Next(kEnds, at);
  return end == bytes.size ? end : end + 1;
}

}  // namespace strip
