#include "strip/byte_classes.h"

#include <initializer_list>

#include "strip/text_bytes.h"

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

char Lower(char c) {
  return static_cast<char>(c | kCaseBit);
}

// Byte by byte, with the bytes outside [0, size) as none of the classes.
void ClassifyScalar(const char* data, size_t size, ByteClasses* into) {
  for (size_t block = 0; block < ClassBlocks(size); ++block) into[block] = ByteClasses{};
  auto at = [&](size_t i) { return i < size ? data[i] : '\xff'; };
  for (size_t i = 0; i < size; ++i) {
    ByteClasses& out = into[i / 64];
    const uint64_t bit = Bit(i);
    const char c = data[i];
    const char before = i > 0 ? data[i - 1] : '\xff';
    const char after = at(i + 1);
    const bool control = c == kReturn || c == kLineFeed || c == kNul || c == kCtrlZ;
    const bool pair_feed = c == kLineFeed && before == kReturn;
    const bool pair_return = c == kReturn && after == kLineFeed;
    if (control && !pair_feed) out.ends |= bit;
    if (control && !pair_feed && !pair_return) out.unusual |= bit;
    if (c == kApostrophe && before == kBlank && after == kBlank) out.markers |= bit;
    if (c == kApostrophe) out.apostrophes |= bit;
    if (c == kQuote) out.quotes |= bit;
    if (c == kBlank || c == kTab) out.spaces |= bit;
    if (Lower(c) >= 'a' && Lower(c) <= 'z') out.letters |= bit;
    if (Lower(c) == 'd' && Lower(at(i + 1)) == 'a' && Lower(at(i + 2)) == 't' &&
        Lower(at(i + 3)) == 'a')
      out.data |= bit;
  }
}

#ifdef KLOVET_X86_CLASSES

// The vector paths look one byte around each byte and three ahead, whatever
// lies outside the buffer; this puts the buffer's first and last bytes
// right, and clears the bits past its end.
void MendEdges(const char* data, size_t size, ByteClasses* into) {
  if (size == 0) return;
  ByteClasses& first = into[0];
  first.markers &= ~uint64_t{1};
  if (data[0] == kLineFeed) {
    first.ends |= 1;
    first.unusual |= 1;
  }
  const size_t last = size - 1;
  ByteClasses& tail = into[last / 64];
  const uint64_t keep = last % 64 == 63 ? ~uint64_t{0} : (Bit(last) << 1) - 1;
  for (uint64_t* mask : {&tail.ends, &tail.unusual, &tail.markers, &tail.apostrophes, &tail.quotes,
                         &tail.spaces, &tail.letters, &tail.data})
    *mask &= keep;
  tail.markers &= ~Bit(last);
  if (data[last] == kReturn) tail.unusual |= Bit(last);
  // "DATA" needs three bytes after its first one.
  for (size_t back = 0; back < 3 && back <= last; ++back)
    into[(last - back) / 64].data &= ~Bit(last - back);
}

// The classes of 16 bytes at p, each as 16 bits.
struct Masks16 {
  uint32_t ends, unusual, markers, apostrophes, quotes, spaces, letters, data;
};

inline __m128i Load16(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline __m128i Equal16(__m128i bytes, char c) {
  return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c));
}

inline uint32_t Bits16(__m128i hits) {
  return static_cast<uint32_t>(_mm_movemask_epi8(hits));
}

inline Masks16 Classify16(const char* p) {
  const __m128i v = Load16(p), before = Load16(p - 1), after = Load16(p + 1);
  const __m128i case_bit = _mm_set1_epi8(kCaseBit);
  const __m128i lower = _mm_or_si128(v, case_bit);
  const __m128i cr = Equal16(v, kReturn), lf = Equal16(v, kLineFeed);
  const __m128i control =
      _mm_or_si128(_mm_or_si128(cr, lf), _mm_or_si128(Equal16(v, kNul), Equal16(v, kCtrlZ)));
  const __m128i ends = _mm_andnot_si128(_mm_and_si128(lf, Equal16(before, kReturn)), control);
  const __m128i unusual = _mm_andnot_si128(_mm_and_si128(cr, Equal16(after, kLineFeed)), ends);
  const __m128i apostrophes = Equal16(v, kApostrophe);
  const __m128i markers =
      _mm_and_si128(apostrophes, _mm_and_si128(Equal16(before, kBlank), Equal16(after, kBlank)));
  const __m128i spaces = _mm_or_si128(Equal16(v, kBlank), Equal16(v, kTab));
  const __m128i offset = _mm_sub_epi8(lower, _mm_set1_epi8('a'));
  const __m128i letters = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(25)), offset);
  const __m128i data =
      _mm_and_si128(_mm_and_si128(Equal16(lower, 'd'), Equal16(_mm_or_si128(after, case_bit), 'a')),
                    _mm_and_si128(Equal16(_mm_or_si128(Load16(p + 2), case_bit), 't'),
                                  Equal16(_mm_or_si128(Load16(p + 3), case_bit), 'a')));
  return {Bits16(ends),
          Bits16(unusual),
          Bits16(markers),
          Bits16(apostrophes),
          Bits16(Equal16(v, kQuote)),
          Bits16(spaces),
          Bits16(letters),
          Bits16(data)};
}

// Stores the classes of one block from its parts; each field is written
// once, straight into place (building the block elsewhere and copying it
// stalls on the stores).
void StoreBlock(ByteClasses& out, const Masks16* parts, int count, int width) {
  auto join = [&](uint32_t Masks16::*field) {
    uint64_t mask = 0;
    for (int part = 0; part < count; ++part) mask |= uint64_t{parts[part].*field} << (part * width);
    return mask;
  };
  out.ends = join(&Masks16::ends);
  out.unusual = join(&Masks16::unusual);
  out.markers = join(&Masks16::markers);
  out.apostrophes = join(&Masks16::apostrophes);
  out.quotes = join(&Masks16::quotes);
  out.spaces = join(&Masks16::spaces);
  out.letters = join(&Masks16::letters);
  out.data = join(&Masks16::data);
}

void ClassifySse2(const char* data, size_t size, ByteClasses* into) {
  for (size_t block = 0; block < ClassBlocks(size); ++block) {
    const char* p = data + block * 64;
    const Masks16 parts[4] = {Classify16(p), Classify16(p + 16), Classify16(p + 32),
                              Classify16(p + 48)};
    StoreBlock(into[block], parts, 4, 16);
  }
  MendEdges(data, size, into);
}

[[gnu::target("avx2")]] inline __m256i Load32(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

[[gnu::target("avx2")]] inline __m256i Equal32(__m256i bytes, char c) {
  return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c));
}

[[gnu::target("avx2")]] inline uint32_t Bits32(__m256i hits) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(hits));
}

// The same as Classify16 for 32 bytes.
[[gnu::target("avx2")]] inline Masks16 Classify32(const char* p) {
  const __m256i v = Load32(p), before = Load32(p - 1), after = Load32(p + 1);
  const __m256i case_bit = _mm256_set1_epi8(kCaseBit);
  const __m256i lower = _mm256_or_si256(v, case_bit);
  const __m256i cr = Equal32(v, kReturn), lf = Equal32(v, kLineFeed);
  const __m256i control = _mm256_or_si256(_mm256_or_si256(cr, lf),
                                          _mm256_or_si256(Equal32(v, kNul), Equal32(v, kCtrlZ)));
  const __m256i ends = _mm256_andnot_si256(_mm256_and_si256(lf, Equal32(before, kReturn)), control);
  const __m256i unusual =
      _mm256_andnot_si256(_mm256_and_si256(cr, Equal32(after, kLineFeed)), ends);
  const __m256i apostrophes = Equal32(v, kApostrophe);
  const __m256i markers = _mm256_and_si256(
      apostrophes, _mm256_and_si256(Equal32(before, kBlank), Equal32(after, kBlank)));
  const __m256i spaces = _mm256_or_si256(Equal32(v, kBlank), Equal32(v, kTab));
  const __m256i offset = _mm256_sub_epi8(lower, _mm256_set1_epi8('a'));
  const __m256i letters = _mm256_cmpeq_epi8(_mm256_min_epu8(offset, _mm256_set1_epi8(25)), offset);
  const __m256i data = _mm256_and_si256(
      _mm256_and_si256(Equal32(lower, 'd'), Equal32(_mm256_or_si256(after, case_bit), 'a')),
      _mm256_and_si256(Equal32(_mm256_or_si256(Load32(p + 2), case_bit), 't'),
                       Equal32(_mm256_or_si256(Load32(p + 3), case_bit), 'a')));
  return {Bits32(ends),
          Bits32(unusual),
          Bits32(markers),
          Bits32(apostrophes),
          Bits32(Equal32(v, kQuote)),
          Bits32(spaces),
          Bits32(letters),
          Bits32(data)};
}

[[gnu::target("avx2")]] void ClassifyAvx2(const char* data, size_t size, ByteClasses* into) {
  for (size_t block = 0; block < ClassBlocks(size); ++block) {
    const char* p = data + block * 64;
    const Masks16 parts[2] = {Classify32(p), Classify32(p + 32)};
    StoreBlock(into[block], parts, 2, 32);
  }
  MendEdges(data, size, into);
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

#endif  // KLOVET_X86_CLASSES

// The running parity of the quotes, a block at a time: a prefix XOR by the
// shift ladder, turned over where the blocks before hold an odd number.
void AddQuoteParity(size_t size, ByteClasses* into) {
  uint64_t odd_before = 0;
  for (size_t block = 0; block < ClassBlocks(size); ++block) {
    uint64_t x = into[block].quotes;
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    x ^= odd_before;
    into[block].quoted = x;
    odd_before = 0 - (x >> 63);
  }
}

}  // namespace

ClassifyPath BestClassifyPath() {
#ifdef KLOVET_X86_CLASSES
  return HasAvx2() ? ClassifyPath::kAvx2 : ClassifyPath::kSse2;
#else
  return ClassifyPath::kScalar;
#endif
}

void ClassifyOn(ClassifyPath path, const char* data, size_t size, ByteClasses* into) {
#ifdef KLOVET_X86_CLASSES
  if (path == ClassifyPath::kAvx2 && HasAvx2())
    ClassifyAvx2(data, size, into);
  else if (path != ClassifyPath::kScalar)
    ClassifySse2(data, size, into);
  else
    ClassifyScalar(data, size, into);
#else
  (void)path;
  ClassifyScalar(data, size, into);
#endif
  AddQuoteParity(size, into);
}

void Classify(const char* data, size_t size, ByteClasses* into) {
  ClassifyOn(BestClassifyPath(), data, size, into);
}

}  // namespace strip
