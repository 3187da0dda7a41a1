// SHA-256 with the x86 SHA extensions (SHA256RNDS2, SHA256MSG1/2). Compiled
// with the instructions enabled (see CMakeLists.txt) and called only after
// CPUID has named them, so the rest of the program runs on any x86-64.
#include "updater/sha256_blocks.h"

#if defined(__x86_64__) || defined(_M_X64)
#define ZEVA_SHA256_EXTENSIONS 1
#include <immintrin.h>
#if defined(_MSC_VER)
#include <intrin.h>
#else
#include <cpuid.h>
#endif
#endif

namespace zeva {

#if defined(ZEVA_SHA256_EXTENSIONS)
namespace {

// Four rounds. The instruction does two at a time on the state split as
// ABEF and CDGH; after two rounds the old ABEF is the new CDGH, so the two
// halves swap roles between the calls.
inline void FourRounds(__m128i& abef, __m128i& cdgh, __m128i words, int group) {
  const __m128i sums = _mm_add_epi32(
      words, _mm_load_si128(reinterpret_cast<const __m128i*>(kSha256Round + 4 * group)));
  cdgh = _mm_sha256rnds2_epu32(cdgh, abef, sums);
  abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(sums, 0x0E));
}

// The next four schedule words from the sixteen before them, oldest first:
// w[i] = s1(w[i-2]) + w[i-7] + s0(w[i-15]) + w[i-16].
inline __m128i NextWords(__m128i w0, __m128i w4, __m128i w8, __m128i w12) {
  const __m128i partial = _mm_add_epi32(_mm_sha256msg1_epu32(w0, w4), _mm_alignr_epi8(w12, w8, 4));
  return _mm_sha256msg2_epu32(partial, w12);
}

}  // namespace

bool Sha256ExtensionsAvailable() {
  int leaf1[4] = {}, leaf7[4] = {};
#if defined(_MSC_VER)
  __cpuidex(leaf1, 1, 0);
  __cpuidex(leaf7, 7, 0);
#else
  unsigned a, b, c, d;
  if (!__get_cpuid_count(1, 0, &a, &b, &c, &d)) return false;
  leaf1[2] = int(c);
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  leaf7[1] = int(b);
#endif
  const bool ssse3 = leaf1[2] & (1 << 9), sse41 = leaf1[2] & (1 << 19);
  const bool sha = leaf7[1] & (1 << 29);
  return ssse3 && sse41 && sha;
}

void Sha256BlocksExtensions(uint32_t state[8], const uint8_t* data, size_t blocks) {
  // The state words are big-endian in the message, A..H in memory; the
  // instructions want them as ABEF and CDGH with A and C in the top lane.
  const __m128i big_endian = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  // (Lanes are named from the lowest.)
  const __m128i badc = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<__m128i*>(state)), 0xB1);
  const __m128i hgfe =
      _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<__m128i*>(state + 4)), 0x1B);
  __m128i abef = _mm_alignr_epi8(badc, hgfe, 8);     // F E B A
  __m128i cdgh = _mm_blend_epi16(hgfe, badc, 0xF0);  // H G D C

  for (; blocks > 0; --blocks, data += 64) {
    const __m128i abef_before = abef, cdgh_before = cdgh;
    const auto* in = reinterpret_cast<const __m128i*>(data);
    __m128i w0 = _mm_shuffle_epi8(_mm_loadu_si128(in), big_endian);
    __m128i w4 = _mm_shuffle_epi8(_mm_loadu_si128(in + 1), big_endian);
    __m128i w8 = _mm_shuffle_epi8(_mm_loadu_si128(in + 2), big_endian);
    __m128i w12 = _mm_shuffle_epi8(_mm_loadu_si128(in + 3), big_endian);
    FourRounds(abef, cdgh, w0, 0);
    FourRounds(abef, cdgh, w4, 1);
    FourRounds(abef, cdgh, w8, 2);
    FourRounds(abef, cdgh, w12, 3);
    for (int group = 4; group < 16; group += 4) {
      w0 = NextWords(w0, w4, w8, w12);
      FourRounds(abef, cdgh, w0, group);
      w4 = NextWords(w4, w8, w12, w0);
      FourRounds(abef, cdgh, w4, group + 1);
      w8 = NextWords(w8, w12, w0, w4);
      FourRounds(abef, cdgh, w8, group + 2);
      w12 = NextWords(w12, w0, w4, w8);
      FourRounds(abef, cdgh, w12, group + 3);
    }
    abef = _mm_add_epi32(abef, abef_before);
    cdgh = _mm_add_epi32(cdgh, cdgh_before);
  }

  const __m128i abef_lanes = _mm_shuffle_epi32(abef, 0x1B);  // A B E F
  const __m128i ghcd = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(abef_lanes, ghcd, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(ghcd, abef_lanes, 8));
}

#else

bool Sha256ExtensionsAvailable() { return false; }
void Sha256BlocksExtensions(uint32_t state[8], const uint8_t* data, size_t blocks) {
  Sha256BlocksPortable(state, data, blocks);
}

#endif

Sha256BlockFunction Sha256Blocks() {
  static const Sha256BlockFunction best =
      Sha256ExtensionsAvailable() ? &Sha256BlocksExtensions : &Sha256BlocksPortable;
  return best;
}

}  // namespace zeva
