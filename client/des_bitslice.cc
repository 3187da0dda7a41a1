#include "client/des_bitslice.h"

#include <bit>
#include <cstring>
#include <utility>

#include "client/des_tables.h"

namespace zeva {
namespace {

using namespace des_tables;

// One bit of 128 blocks: two 64-bit words, one SSE2 register on x86-64. A
// GCC/Clang vector, so that the compiler picks the instructions.
using Slice = uint64_t __attribute__((vector_size(16)));

#include "client/des_sbox_gates.inc"

// The 64 bits of a block are kept in the client's order, as bit (n - 1) of
// the little-endian word of its 8 bytes for bit n: in the standard's
// numbering that is bit n of the block after des.cc's Load. IP, and FP at the
// end, are then only a matter of which plane is which bit of a half.
constexpr std::array<uint8_t, 32> HalfPlanes(int half) {
  std::array<uint8_t, 32> planes{};
  for (int i = 0; i < 32; ++i) planes[size_t(i)] = uint8_t(kInitialPermutation[32 * half + i] - 1);
  return planes;
}

constexpr std::array<uint8_t, 32> kLeft = HalfPlanes(0);
constexpr std::array<uint8_t, 32> kRight = HalfPlanes(1);

// S-box output bit m (from 0) is bit kToRoundOutput[m] of P's output.
constexpr std::array<uint8_t, 32> kToRoundOutput = [] {
  std::array<uint8_t, 32> to{};
  for (int i = 0; i < 32; ++i) to[size_t(kRoundPermutation[i] - 1)] = uint8_t(i);
  return to;
}();

// Each subkey bit as a mask of all ones or all zeros, 48 per round.
using RoundKeys = std::array<std::array<Slice, 48>, 16>;

void ExpandKeys(const DesSubkeys48& subkeys, RoundKeys& keys) {
  for (size_t round = 0; round < 16; ++round) {
    for (size_t j = 0; j < 48; ++j) {
      const uint64_t bit = (subkeys[round] >> (47 - j)) & 1;
      keys[round][j] = Slice{0, 0} - Slice{bit, bit};
    }
  }
}

template <int kBox>
inline void SBox(Slice a1, Slice a2, Slice a3, Slice a4, Slice a5, Slice a6, Slice& o1, Slice& o2,
                 Slice& o3, Slice& o4) {
  if constexpr (kBox == 0) SBox1(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
  if constexpr (kBox == 1) SBox2(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
  if constexpr (kBox == 2) SBox3(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
  if constexpr (kBox == 3) SBox4(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
  if constexpr (kBox == 4) SBox5(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
  if constexpr (kBox == 5) SBox6(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
  if constexpr (kBox == 6) SBox7(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
  if constexpr (kBox == 7) SBox8(a1, a2, a3, a4, a5, a6, o1, o2, o3, o4);
}

// One S-box of a round: its share of f(from, key) into the other half.
template <bool kFromRight, int kBox>
inline void BoxRound(Slice* planes, const std::array<Slice, 48>& key) {
  constexpr const std::array<uint8_t, 32>& from = kFromRight ? kRight : kLeft;
  constexpr const std::array<uint8_t, 32>& to = kFromRight ? kLeft : kRight;
  constexpr int e = 6 * kBox;
  Slice o1, o2, o3, o4;
  SBox<kBox>(planes[from[kExpansion[e] - 1]] ^ key[e],
             planes[from[kExpansion[e + 1] - 1]] ^ key[e + 1],
             planes[from[kExpansion[e + 2] - 1]] ^ key[e + 2],
             planes[from[kExpansion[e + 3] - 1]] ^ key[e + 3],
             planes[from[kExpansion[e + 4] - 1]] ^ key[e + 4],
             planes[from[kExpansion[e + 5] - 1]] ^ key[e + 5], o1, o2, o3, o4);
  constexpr int s = 4 * kBox;
  planes[to[kToRoundOutput[s]]] ^= o1;
  planes[to[kToRoundOutput[s + 1]]] ^= o2;
  planes[to[kToRoundOutput[s + 2]]] ^= o3;
  planes[to[kToRoundOutput[s + 3]]] ^= o4;
}

// to ^= f(from, key)
template <bool kFromRight>
void Round(Slice* planes, const std::array<Slice, 48>& key) {
  BoxRound<kFromRight, 0>(planes, key);
  BoxRound<kFromRight, 1>(planes, key);
  BoxRound<kFromRight, 2>(planes, key);
  BoxRound<kFromRight, 3>(planes, key);
  BoxRound<kFromRight, 4>(planes, key);
  BoxRound<kFromRight, 5>(planes, key);
  BoxRound<kFromRight, 6>(planes, key);
  BoxRound<kFromRight, 7>(planes, key);
}

// As des.cc's rounds: two per step, so that the halves never change places.
void EncipherRounds(Slice* planes, const RoundKeys& keys) {
  for (size_t i = 0; i < 16; i += 2) {
    Round<true>(planes, keys[i]);
    Round<false>(planes, keys[i + 1]);
  }
}

void DecipherRounds(Slice* planes, const RoundKeys& keys) {
  for (size_t i = 16; i > 0; i -= 2) {
    Round<false>(planes, keys[i - 1]);
    Round<true>(planes, keys[i - 2]);
  }
}

// Transposes two 64 x 64 bit matrices at once (one in each half of the
// slices) across their other diagonal: afterwards bit b of rows[k] is what
// bit 63 - k of rows[63 - b] was. Its own inverse.
void Transpose(Slice (&rows)[64]) {
  uint64_t mask = 0x00000000FFFFFFFF;
  for (int j = 32; j != 0; j >>= 1, mask ^= mask << j) {
    const Slice masks = {mask, mask};
    for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
      const Slice t = (rows[k] ^ (rows[k | j] >> j)) & masks;
      rows[k] ^= t;
      rows[k | j] ^= t << j;
    }
  }
}

uint64_t LoadLittleEndian(const uint8_t* bytes) {
  uint64_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, bytes, 8);
  } else {
    for (size_t i = 8; i-- > 0;) v = v << 8 | bytes[i];
  }
  return v;
}

void StoreLittleEndian(uint64_t v, uint8_t* bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(bytes, &v, 8);
  } else {
    for (size_t i = 0; i < 8; ++i, v >>= 8) bytes[i] = uint8_t(v);
  }
}

// Bit c of block j (of `count`, the rest zero) becomes bit j of planes[c].
void ToPlanes(const uint8_t* blocks, size_t count, Slice (&planes)[64]) {
  for (size_t j = 0; j < 64; ++j) {
    const size_t second = j + 64;
    planes[63 - j] = Slice{j < count ? LoadLittleEndian(blocks + 8 * j) : 0,
                           second < count ? LoadLittleEndian(blocks + 8 * second) : 0};
  }
  Transpose(planes);
  // Transpose leaves the plane of bit c in planes[63 - c].
  for (size_t c = 0; c < 32; ++c) std::swap(planes[c], planes[63 - c]);
}

void FromPlanes(Slice (&planes)[64], uint8_t* blocks, size_t count) {
  for (size_t c = 0; c < 32; ++c) std::swap(planes[c], planes[63 - c]);
  Transpose(planes);
  for (size_t j = 0; j < count; ++j) StoreLittleEndian(planes[63 - j % 64][j / 64], blocks + 8 * j);
}

}  // namespace

void BitslicedTripleDes(const DesSubkeys48& k1, const DesSubkeys48& k2, bool decipher,
                        uint8_t* blocks, size_t count) {
  RoundKeys keys1, keys2;
  ExpandKeys(k1, keys1);
  ExpandKeys(k2, keys2);
  for (size_t done = 0; done < count; done += kBitslicedBlocksPerPass) {
    const size_t n =
        count - done < kBitslicedBlocksPerPass ? count - done : kBitslicedBlocksPerPass;
    uint8_t* pass = blocks + 8 * done;
    Slice planes[64];
    ToPlanes(pass, n, planes);
    if (decipher) {
      DecipherRounds(planes, keys1);
      EncipherRounds(planes, keys2);
      DecipherRounds(planes, keys1);
    } else {
      EncipherRounds(planes, keys1);
      DecipherRounds(planes, keys2);
      EncipherRounds(planes, keys1);
    }
    FromPlanes(planes, pass, n);
  }
}

}  // namespace zeva
