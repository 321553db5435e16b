#include "strip/byte_classes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

#include "strip/byte_names.h"

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define KLOVET_X86_CLASSES 1
#endif

namespace strip {
namespace {

constexpr char kCaseBit = 0x20;

uint64_t Bit(size_t i) {
  return uint64_t{1} << (i % 64);
}

constexpr char Lower(char c) {
  return static_cast<char>(c | kCaseBit);
}

// The blocks of size bytes byte by byte, with the bytes outside [0, size) as
// none of the classes; the quoted bytes are left to the caller.
void ClassifyScalar(const char* data, size_t size, ByteClasses* into, bool for_all) {
  for (size_t block = 0; block < ClassBlocks(size); ++block) into[block] = ByteClasses{};
  auto at = [&](size_t i) { return i < size ? data[i] : '\xff'; };
  for (size_t i = 0; i < size; ++i) {
    ByteClasses& out = into[i / 64];
    const uint64_t bit = Bit(i);
    const char c = data[i];
    const char before = i > 0 ? data[i - 1] : '\xff';
    const char after = at(i + 1);
    const bool control = c == kReturn || c == kLineFeed || c == kNul || c == kCtrlZ;
    const bool pair_return = c == kReturn && after == kLineFeed;
    if (control && !pair_return) out.ends |= bit;
    if (control && !pair_return && c != kLineFeed) out.unusual |= bit;
    if (!for_all && c == kApostrophe && before == kBlank && after == kBlank) out.markers |= bit;
    if (for_all && c == kApostrophe) out.apostrophes |= bit;
    if (c == kQuote) out.quotes |= bit;
    if (c == kBlank || c == kTab) out.spaces |= bit;
    if (Lower(c) >= 'a' && Lower(c) <= 'z') out.letters |= bit;
    if (Lower(c) == 'd' && Lower(at(i + 1)) == 'a' && Lower(at(i + 2)) == 't' &&
        Lower(at(i + 3)) == 'a')
      out.data |= bit;
    if (for_all && Lower(c) == 'r' && Lower(at(i + 1)) == 'e' && Lower(at(i + 2)) == 'm')
      out.rems |= bit;
  }
}

// The running parity of the bits of x: bit i is the XOR of bits 0 to i, by
// the shift-and-XOR ladder.
uint64_t PrefixXor(uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

// The running parity of the quotes of the first blocks blocks.
void AddQuoteParity(ByteClasses* into, size_t blocks) {
  uint64_t odd_before = 0;
  for (size_t block = 0; block < blocks; ++block) {
    const uint64_t x = PrefixXor(into[block].quotes) ^ odd_before;
    into[block].quoted = x;
    odd_before = 0 - (x >> 63);
  }
}

// The vector paths look one byte around each byte and three ahead, whatever
// lies outside the buffer; this puts the buffer's first and last bytes
// right, and clears the bits past its end (the byte-by-byte path has them
// right already).
void MendEdges(const char* data, size_t size, ByteClasses* into) {
  if (size == 0) return;
  into[0].markers &= ~uint64_t{1};
  const size_t last = size - 1;
  ByteClasses& tail = into[last / 64];
  const uint64_t keep = last % 64 == 63 ? ~uint64_t{0} : (Bit(last) << 1) - 1;
  for (uint64_t* mask : {&tail.ends, &tail.unusual, &tail.markers, &tail.apostrophes, &tail.quotes,
                         &tail.spaces, &tail.letters, &tail.data, &tail.rems})
    *mask &= keep;
  tail.markers &= ~Bit(last);
  // A CR at the end has no LF after it here: a lone CR.
  if (data[last] == kReturn) {
    tail.ends |= Bit(last);
    tail.unusual |= Bit(last);
  }
  // "DATA" needs three bytes after its first one, "REM" two.
  for (size_t back = 0; back < 3 && back <= last; ++back) {
    into[(last - back) / 64].data &= ~Bit(last - back);
    if (back < 2) into[(last - back) / 64].rems &= ~Bit(last - back);
  }
}

// Clears the masks the mode does not look at: the markers under --all, the
// apostrophes and REMs by default.
template <bool kAll>
inline void ClearUnasked(ByteClasses& out) {
  if constexpr (kAll) {
    out.markers = 0;
  } else {
    out.apostrophes = 0;
    out.rems = 0;
  }
}

#ifdef KLOVET_X86_CLASSES

// Writes bits as part index of mask, each part as wide as bits (part 0 the
// lowest). The masks are read long after, so the narrow stores do not stall
// a wide load.
template <typename Part>
inline void StorePart(uint64_t& mask, int index, Part bits) {
  std::memcpy(reinterpret_cast<char*>(&mask) + sizeof bits * index, &bits, sizeof bits);
}

inline __m128i Load16(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline uint16_t Bits16(__m128i hits) {
  return static_cast<uint16_t>(_mm_movemask_epi8(hits));
}

// c in all 16 places, made opaque, so that the compiler keeps it in a
// register or takes it from memory as an operand rather than building it
// again inside the loop.
inline __m128i Splat16(char c) {
  __m128i v = _mm_set1_epi8(c);
  asm("" : "+x"(v));
  return v;
}

// The bytes the vectors are compared with, each in all 16 places.
struct Splats16 {
  __m128i cr, lf, nul, ctrl_z, apostrophe, quote, blank, tab, case_bit, letter_offset, letter_bound,
      d, a, t, r, e, m;
};

inline Splats16 MakeSplats16() {
  return {Splat16(kReturn),
          Splat16(kLineFeed),
          Splat16(kNul),
          Splat16(kCtrlZ),
          Splat16(kApostrophe),
          Splat16(kQuote),
          Splat16(kBlank),
          Splat16(kTab),
          Splat16(kCaseBit),
          Splat16(static_cast<char>(0x80 - 'a')),
          Splat16(static_cast<char>(0x80 + 26)),
          Splat16('d'),
          Splat16('a'),
          Splat16('t'),
          Splat16('r'),
          Splat16('e'),
          Splat16('m')};
}

// Stores the classes of the 16 bytes at p as the given quarter of out, all
// but the quoted bytes (and REM only where asked for); returns the quotes.
template <bool kAll>
inline uint16_t Classify16(const char* p, const Splats16& k, ByteClasses& out, int quarter) {
  const __m128i v = Load16(p), before = Load16(p - 1), after = Load16(p + 1);
  const __m128i lower = _mm_or_si128(v, k.case_bit);
  const __m128i cr = _mm_cmpeq_epi8(v, k.cr), lf = _mm_cmpeq_epi8(v, k.lf);
  const __m128i control = _mm_or_si128(
      _mm_or_si128(cr, lf), _mm_or_si128(_mm_cmpeq_epi8(v, k.nul), _mm_cmpeq_epi8(v, k.ctrl_z)));
  const __m128i ends = _mm_andnot_si128(_mm_and_si128(cr, _mm_cmpeq_epi8(after, k.lf)), control);
  StorePart(out.ends, quarter, Bits16(ends));
  StorePart(out.unusual, quarter, Bits16(_mm_andnot_si128(lf, ends)));
  const __m128i apostrophes = _mm_cmpeq_epi8(v, k.apostrophe);
  if constexpr (kAll)
    StorePart(out.apostrophes, quarter, Bits16(apostrophes));
  else
    StorePart(out.markers, quarter,
              Bits16(_mm_and_si128(apostrophes, _mm_and_si128(_mm_cmpeq_epi8(before, k.blank),
                                                              _mm_cmpeq_epi8(after, k.blank)))));
  const uint16_t quotes = Bits16(_mm_cmpeq_epi8(v, k.quote));
  StorePart(out.quotes, quarter, quotes);
  StorePart(out.spaces, quarter,
            Bits16(_mm_or_si128(_mm_cmpeq_epi8(v, k.blank), _mm_cmpeq_epi8(v, k.tab))));
  // Lower-cased letters moved to the bottom of the signed range: one compare.
  const __m128i shifted = _mm_add_epi8(lower, k.letter_offset);
  StorePart(out.letters, quarter, Bits16(_mm_cmpgt_epi8(k.letter_bound, shifted)));
  const __m128i second = _mm_or_si128(after, k.case_bit);
  const __m128i third = _mm_or_si128(Load16(p + 2), k.case_bit);
  const __m128i data =
      _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(lower, k.d), _mm_cmpeq_epi8(second, k.a)),
                    _mm_and_si128(_mm_cmpeq_epi8(third, k.t),
                                  _mm_cmpeq_epi8(_mm_or_si128(Load16(p + 3), k.case_bit), k.a)));
  StorePart(out.data, quarter, Bits16(data));
  if constexpr (kAll) {
    const __m128i rems =
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(lower, k.r), _mm_cmpeq_epi8(second, k.e)),
                      _mm_cmpeq_epi8(third, k.m));
    StorePart(out.rems, quarter, Bits16(rems));
  }
  return quotes;
}

template <bool kAll>
void ClassifySse2(const char* data, size_t blocks, ByteClasses* into) {
  const Splats16 k = MakeSplats16();
  uint64_t odd_before = 0;
  for (size_t block = 0; block < blocks; ++block) {
    const char* p = data + block * 64;
    ByteClasses& out = into[block];
    uint64_t quotes = 0;
#pragma GCC unroll 4
    for (int quarter = 0; quarter < 4; ++quarter)
      quotes |= uint64_t{Classify16<kAll>(p + 16 * quarter, k, out, quarter)} << (16 * quarter);
    ClearUnasked<kAll>(out);
    const uint64_t quoted = PrefixXor(quotes) ^ odd_before;
    out.quoted = quoted;
    odd_before = 0 - (quoted >> 63);
  }
}

[[gnu::target("avx2")]] inline __m256i Load32(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

[[gnu::target("avx2")]] inline uint32_t Bits32(__m256i hits) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(hits));
}

// The bytes the vectors are compared with, each in all 32 places.
struct Splats32 {
  __m256i cr, lf, apostrophe, quote, blank, case_bit, letter_offset, letter_bound, d, a, t, r, e, m;
  // Looked up by the low four bits of a byte: the byte itself where it is
  // a NUL or Ctrl-Z (or a blank or TAB), else one that cannot match.
  __m256i stops, spaces;
};

// c in all 32 places, made opaque, so that the compiler keeps it in a
// register or takes it from memory as an operand rather than building it
// again inside the loop.
[[gnu::target("avx2")]] inline __m256i Splat32(char c) {
  __m256i v = _mm256_set1_epi8(c);
  asm("" : "+x"(v));
  return v;
}

// A lookup by the low four bits that gives low0, low9 and low10 for 0, 9
// and 10 and for the rest a byte that no byte with those low bits equals.
[[gnu::target("avx2")]] inline __m256i Table32(char low0, char low9, char low10) {
  const char x = '\xff';
  __m256i v = _mm256_setr_epi8(low0, x, x, x, x, x, x, x, x, low9, low10, x, x, x, x, x,  //
                               low0, x, x, x, x, x, x, x, x, low9, low10, x, x, x, x, x);
  asm("" : "+x"(v));
  return v;
}

[[gnu::target("avx2")]] inline Splats32 MakeSplats32() {
  const char none = '\xff';
  return {Splat32(kReturn),
          Splat32(kLineFeed),
          Splat32(kApostrophe),
          Splat32(kQuote),
          Splat32(kBlank),
          Splat32(kCaseBit),
          Splat32(static_cast<char>(0x80 - 'a')),
          Splat32(static_cast<char>(0x80 + 26)),
          Splat32('d'),
          Splat32('a'),
          Splat32('t'),
          Splat32('r'),
          Splat32('e'),
          Splat32('m'),
          Table32(kNul, none, kCtrlZ),
          Table32(kBlank, kTab, none)};
}

// Stores the classes of the 32 bytes at p as the given half of out, all
// but the quoted bytes (and REM only where asked for); returns the quotes.
template <bool kAll>
[[gnu::target("avx2")]] inline uint32_t Classify32(const char* p, const Splats32& k,
                                                   ByteClasses& out, int half) {
  const __m256i v = Load32(p), before = Load32(p - 1), after = Load32(p + 1);
  const __m256i lower = _mm256_or_si256(v, k.case_bit);
  const __m256i cr = _mm256_cmpeq_epi8(v, k.cr), lf = _mm256_cmpeq_epi8(v, k.lf);
  // A byte equal to the entry its low four bits pick (bytes from 0x80 pick 0).
  const __m256i stops = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(k.stops, v), v);
  const __m256i control = _mm256_or_si256(_mm256_or_si256(cr, lf), stops);
  const __m256i ends =
      _mm256_andnot_si256(_mm256_and_si256(cr, _mm256_cmpeq_epi8(after, k.lf)), control);
  StorePart(out.ends, half, Bits32(ends));
  StorePart(out.unusual, half, Bits32(_mm256_andnot_si256(lf, ends)));
  const __m256i apostrophes = _mm256_cmpeq_epi8(v, k.apostrophe);
  if constexpr (kAll)
    StorePart(out.apostrophes, half, Bits32(apostrophes));
  else
    StorePart(
        out.markers, half,
        Bits32(_mm256_and_si256(apostrophes, _mm256_and_si256(_mm256_cmpeq_epi8(before, k.blank),
                                                              _mm256_cmpeq_epi8(after, k.blank)))));
  const uint32_t quotes = Bits32(_mm256_cmpeq_epi8(v, k.quote));
  StorePart(out.quotes, half, quotes);
  StorePart(out.spaces, half, Bits32(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(k.spaces, v), v)));
  // Lower-cased letters moved to the bottom of the signed range: one compare.
  const __m256i shifted = _mm256_add_epi8(lower, k.letter_offset);
  StorePart(out.letters, half, Bits32(_mm256_cmpgt_epi8(k.letter_bound, shifted)));
  const __m256i second = _mm256_or_si256(after, k.case_bit);
  const __m256i third = _mm256_or_si256(Load32(p + 2), k.case_bit);
  const __m256i data = _mm256_and_si256(
      _mm256_and_si256(_mm256_cmpeq_epi8(lower, k.d), _mm256_cmpeq_epi8(second, k.a)),
      _mm256_and_si256(_mm256_cmpeq_epi8(third, k.t),
                       _mm256_cmpeq_epi8(_mm256_or_si256(Load32(p + 3), k.case_bit), k.a)));
  StorePart(out.data, half, Bits32(data));
  if constexpr (kAll) {
    const __m256i rems = _mm256_and_si256(
        _mm256_and_si256(_mm256_cmpeq_epi8(lower, k.r), _mm256_cmpeq_epi8(second, k.e)),
        _mm256_cmpeq_epi8(third, k.m));
    StorePart(out.rems, half, Bits32(rems));
  }
  return quotes;
}

// The running parity of the bits of x: bit i is the XOR of bits 0 to i, by
// one carry-less multiply with ones, a vector of all one bits.
[[gnu::target("pclmul")]] inline uint64_t PrefixXorClmul(uint64_t x, __m128i ones) {
  const __m128i product = _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<int64_t>(x)), ones, 0);
  return static_cast<uint64_t>(_mm_cvtsi128_si64(product));
}

[[gnu::target("pclmul")]] inline uint64_t PrefixXorClmul(uint64_t x) {
  return PrefixXorClmul(x, _mm_set1_epi8(-1));
}

template <bool kAll>
[[gnu::target("avx2,pclmul")]] void ClassifyAvx2(const char* data, size_t blocks,
                                                 ByteClasses* into) {
  const Splats32 k = MakeSplats32();
  uint64_t odd_before = 0;
  for (size_t block = 0; block < blocks; ++block) {
    const char* p = data + block * 64;
    ByteClasses& out = into[block];
    const uint64_t low = Classify32<kAll>(p, k, out, 0);
    const uint64_t quotes = low | uint64_t{Classify32<kAll>(p + 32, k, out, 1)} << 32;
    ClearUnasked<kAll>(out);
    const uint64_t quoted = PrefixXorClmul(quotes) ^ odd_before;
    out.quoted = quoted;
    odd_before = 0 - (quoted >> 63);
  }
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul");
  return has;
}

// What the letter test compares with its bound: c lower-cased, less 'a'.
constexpr char LetterOffset(char c) {
  return static_cast<char>(Lower(c) - 'a');
}

// Looked up by a byte's low six bits: NUL, LF, CR and Ctrl-Z as themselves,
// blank and TAB by their letter offsets, and for the other low bits a byte
// that no byte with those low bits equals, nor its letter offset. One lookup
// then gives the four controls (the byte equals its entry) and the blanks
// and TABs (the letter offset equals it).
constexpr std::array<char, 64> kControlsAndSpaces = [] {
  std::array<char, 64> table{};
  for (int low = 0; low < 64; ++low) {
    auto unmatched = [low](char entry) {
      for (int high = 0; high < 256; high += 64) {
        const char c = static_cast<char>(high | low);
        if (entry == c || entry == LetterOffset(c)) return false;
      }
      return true;
    };
    char entry = 0;
    while (!unmatched(entry)) ++entry;
    for (char c : {kNul, kLineFeed, kReturn, kCtrlZ})
      if (c == low) entry = c;
    for (char c : {kBlank, kTab})
      if (c == low) entry = LetterOffset(c);
    table[low] = entry;
  }
  return table;
}();

// Every byte against its entry: equal for exactly the four controls, and
// its letter offset equal for exactly blank and TAB.
constexpr bool ControlsAndSpacesHold() {
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    const char entry = kControlsAndSpaces[i % 64];
    const bool control = c == kNul || c == kLineFeed || c == kReturn || c == kCtrlZ;
    if ((entry == c) != control || (entry == LetterOffset(c)) != (c == kBlank || c == kTab))
      return false;
  }
  return true;
}
static_assert(ControlsAndSpacesHold());

// c in all 64 places, made opaque, so that the compiler keeps it in a
// register rather than building it again inside the loop.
[[gnu::target("avx512f,avx512bw")]] inline __m512i Splat64(char c) {
  __m512i v = _mm512_set1_epi8(c);
  asm("" : "+v"(v));
  return v;
}

[[gnu::target("avx512f,avx512bw")]] inline __m512i Load64(const char* p) {
  return _mm512_loadu_si512(p);
}

// Lower-cases the 64 bytes at p: ORs in the case bit.
[[gnu::target("avx512f,avx512bw")]] inline __m512i LoadLower64(const char* p, __m512i case_bit) {
  return _mm512_or_si512(Load64(p), case_bit);
}

// A whole block per register, each class compared straight into a mask
// register and stored from there; the neighbours come from loads one byte
// before and one to three bytes after.
template <bool kAll>
[[gnu::target("avx512f,avx512bw,avx512vbmi,pclmul")]] void ClassifyAvx512(const char* data,
                                                                          size_t blocks,
                                                                          ByteClasses* into) {
  const __m512i cr = Splat64(kReturn), lf = Splat64(kLineFeed), apostrophe = Splat64(kApostrophe),
                quote = Splat64(kQuote), blank = Splat64(kBlank), case_bit = Splat64(kCaseBit),
                a = Splat64('a'), d = Splat64('d'), t = Splat64('t'), r = Splat64('r'),
                e = Splat64('e'), m = Splat64('m'), last_letter = Splat64(LetterOffset('z')),
                controls_and_spaces = _mm512_loadu_si512(kControlsAndSpaces.data());
  __m128i ones = _mm_set1_epi8(-1);
  asm("" : "+v"(ones));
  uint64_t odd_before = 0;
  for (size_t block = 0; block < blocks; ++block) {
    const char* p = data + block * 64;
    ByteClasses& out = into[block];
    const __m512i v = Load64(p), before = Load64(p - 1), after = Load64(p + 1);
    const __m512i lower = _mm512_or_si512(v, case_bit);
    const __m512i offset = _mm512_sub_epi8(lower, a);
    // With every lane kept: the plain form trips a false uninitialized warning.
    const __m512i entry = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, v, controls_and_spaces);
    const __mmask64 controls = _mm512_cmpeq_epi8_mask(entry, v);
    const __mmask64 returns = _mm512_cmpeq_epi8_mask(v, cr);
    const __mmask64 feeds = _mm512_cmpeq_epi8_mask(v, lf);
    // The returns of CR LF are among the controls, and the feeds among the
    // ends: XOR takes each out.
    const __mmask64 pair_returns = _mm512_mask_cmpeq_epi8_mask(returns, after, lf);
    const __mmask64 ends = _kxor_mask64(controls, pair_returns);
    out.ends = _cvtmask64_u64(ends);
    out.unusual = _cvtmask64_u64(_kxor_mask64(ends, feeds));
    const __mmask64 apostrophes = _mm512_cmpeq_epi8_mask(v, apostrophe);
    if constexpr (kAll) {
      out.apostrophes = _cvtmask64_u64(apostrophes);
    } else {
      const __mmask64 blank_before = _mm512_mask_cmpeq_epi8_mask(apostrophes, before, blank);
      out.markers = _cvtmask64_u64(_mm512_mask_cmpeq_epi8_mask(blank_before, after, blank));
    }
    const uint64_t quotes = _cvtmask64_u64(_mm512_cmpeq_epi8_mask(v, quote));
    out.quotes = quotes;
    out.spaces = _cvtmask64_u64(_mm512_cmpeq_epi8_mask(entry, offset));
    out.letters = _cvtmask64_u64(_mm512_cmple_epu8_mask(offset, last_letter));
    const __m512i second = _mm512_or_si512(after, case_bit), third = LoadLower64(p + 2, case_bit);
    __mmask64 words = _mm512_cmpeq_epi8_mask(lower, d);
    words = _mm512_mask_cmpeq_epi8_mask(words, second, a);
    words = _mm512_mask_cmpeq_epi8_mask(words, third, t);
    out.data = _cvtmask64_u64(_mm512_mask_cmpeq_epi8_mask(words, LoadLower64(p + 3, case_bit), a));
    if constexpr (kAll) {
      __mmask64 rems = _mm512_cmpeq_epi8_mask(lower, r);
      rems = _mm512_mask_cmpeq_epi8_mask(rems, second, e);
      out.rems = _cvtmask64_u64(_mm512_mask_cmpeq_epi8_mask(rems, third, m));
    }
    ClearUnasked<kAll>(out);
    const uint64_t quoted = PrefixXorClmul(quotes, ones) ^ odd_before;
    out.quoted = quoted;
    odd_before = 0 - (quoted >> 63);
  }
}

bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("pclmul");
  return has;
}

#endif  // KLOVET_X86_CLASSES

}  // namespace

ClassifyPath BestClassifyPath() {
#ifdef KLOVET_X86_CLASSES
  if (HasAvx512()) return ClassifyPath::kAvx512;
  return HasAvx2() ? ClassifyPath::kAvx2 : ClassifyPath::kSse2;
#else
  return ClassifyPath::kScalar;
#endif
}

namespace {

// Classifies the blocks of size bytes on path, the buffer's edges left for
// MendEdges.
void ClassifyBlocks(ClassifyPath path, const char* data, size_t size, ByteClasses* into,
                    bool for_all) {
  const size_t blocks = ClassBlocks(size);
#ifdef KLOVET_X86_CLASSES
  if (path == ClassifyPath::kAvx512 && !HasAvx512()) path = BestClassifyPath();
  if (path == ClassifyPath::kAvx512)
    return for_all ? ClassifyAvx512<true>(data, blocks, into)
                   : ClassifyAvx512<false>(data, blocks, into);
  if (path == ClassifyPath::kAvx2 && HasAvx2())
    return for_all ? ClassifyAvx2<true>(data, blocks, into)
                   : ClassifyAvx2<false>(data, blocks, into);
  if (path != ClassifyPath::kScalar)
    return for_all ? ClassifySse2<true>(data, blocks, into)
                   : ClassifySse2<false>(data, blocks, into);
#else
  (void)path;
#endif
  ClassifyScalar(data, size, into, for_all);
  AddQuoteParity(into, blocks);
}

}  // namespace

void ClassifyOn(ClassifyPath path, const char* data, size_t size, ByteClasses* into, bool for_all) {
  ClassifyBlocks(path, data, size, into, for_all);
  if (size == 0) return;
  MendEdges(data, size, into);
  // The last block's quotes lost the bytes past size.
  const size_t last = (size - 1) / 64;
  const uint64_t odd_at_last = last > 0 ? 0 - (into[last - 1].quoted >> 63) : 0;
  into[last].quoted = PrefixXor(into[last].quotes) ^ odd_at_last;
}

void Classify(const char* data, size_t size, ByteClasses* into, bool for_all) {
  ClassifyOn(BestClassifyPath(), data, size, into, for_all);
}

}  // namespace strip
