#include "client/des.h"

#include <bit>
#include <cstddef>
#include <span>
#include <utility>

#include "client/des_bitslice.h"
#include "client/des_tables.h"

// The rounds work on the two halves as 32-bit words in the standard's bit
// numbering (bit 1 is the most significant). The client's numbering is the
// standard's with each byte's bits reversed, so it is converted once on the
// way in and once on the way out; the permutations and the S-boxes are tables
// computed here at compile time from the standard's own tables
// (des_tables.h). Runs of many blocks go to the bitsliced rounds of
// des_bitslice.cc instead.

namespace zeva {
namespace {

using namespace des_tables;


// Output bit i (counted from the most significant of out_bits) is input bit
// table[i] (counted from the most significant of in_bits). Used only to build
// the tables below.
template <size_t kOutBits>
constexpr uint64_t Permute(uint64_t in, int in_bits, const uint8_t (&table)[kOutBits]) {
  uint64_t out = 0;
  for (uint8_t bit : table) out = (out << 1) | ((in >> (in_bits - bit)) & 1);
  return out;
}

// The round function reads the expansion of R as eight 6-bit groups, group b
// being bits 4b .. 4b + 5 of R (bit 0 standing for bit 32): R rotated left by
// 4b + 5 has group b in its low six bits. So two rotations give all eight,
// one byte apart:
//   rotl(R, 5) holds groups 0, 6, 4, 2 in its bytes from the lowest,
//   rotl(R, 9) holds groups 1, 7, 5, 3.
// A subkey is kept in the same shape, the first word in the low half, so that
// one exclusive or per word applies it.
constexpr uint64_t PackSubkey(uint64_t subkey48) {
  uint64_t group[8] = {};
  for (int b = 0; b < 8; ++b) group[b] = (subkey48 >> (42 - 6 * b)) & 0x3F;
  const uint64_t first = group[0] | group[6] << 8 | group[4] << 16 | group[2] << 24;
  const uint64_t second = group[1] | group[7] << 8 | group[5] << 16 | group[3] << 24;
  return first | second << 32;
}

// The S-box b followed by the permutation P, for each byte whose low six
// bits are the box's input: the round function is the exclusive or of eight
// of these, and the two bits above need no masking off.
using SpTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr SpTables MakeSpTables() {
  SpTables tables{};
  for (int box = 0; box < 8; ++box) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      const unsigned six = byte & 0x3F;
      const unsigned row = ((six >> 4) & 2) | (six & 1);
      const unsigned column = (six >> 1) & 0xF;
      const uint64_t substituted = uint64_t{kSBoxes[box][row * 16 + column]} << (28 - 4 * box);
      tables[size_t(box)][byte] = uint32_t(Permute(substituted, 32, kRoundPermutation));
    }
  }
  return tables;
}

constexpr SpTables kSp = MakeSpTables();

// PC-1 of a 64-bit key, one table per key byte indexed by the byte's seven
// upper bits: the lowest (in the standard's numbering, bits 8, 16 ... 64) is
// never used.
using Pc1Tables = std::array<std::array<uint64_t, 128>, 8>;

constexpr Pc1Tables MakePc1Tables() {
  Pc1Tables tables{};
  for (int byte = 0; byte < 8; ++byte) {
    for (uint64_t seven = 0; seven < 128; ++seven) {
      tables[size_t(byte)][seven] = Permute(seven << 1 << (56 - 8 * byte), 64, kPermutedChoice1);
    }
  }
  return tables;
}

constexpr Pc1Tables kPc1 = MakePc1Tables();

// PC-2 of the 56 bits C D, one table per seven bits, giving the packed subkey.
using Pc2Tables = std::array<std::array<uint64_t, 128>, 8>;

constexpr Pc2Tables MakePc2Tables() {
  Pc2Tables tables{};
  for (int part = 0; part < 8; ++part) {
    for (uint64_t seven = 0; seven < 128; ++seven) {
      tables[size_t(part)][seven] =
          PackSubkey(Permute(seven << (49 - 7 * part), 56, kPermutedChoice2));
    }
  }
  return tables;
}

constexpr Pc2Tables kPc2 = MakePc2Tables();

inline uint32_t Feistel(uint32_t half, uint64_t subkey) {
  const uint32_t first = std::rotl(half, 5) ^ uint32_t(subkey);
  const uint32_t second = std::rotl(half, 9) ^ uint32_t(subkey >> 32);
  return kSp[0][first & 0xFF] ^ kSp[6][(first >> 8) & 0xFF] ^ kSp[4][(first >> 16) & 0xFF] ^
         kSp[2][first >> 24] ^ kSp[1][second & 0xFF] ^ kSp[7][(second >> 8) & 0xFF] ^
         kSp[5][(second >> 16) & 0xFF] ^ kSp[3][second >> 24];
}

using Subkeys = std::array<uint64_t, 16>;

// The halves of kLanes independent blocks. Each round waits on the table
// reads of the one before, so a single block leaves the processor idle most
// of the time; the rounds of several blocks run side by side.
template <size_t kLanes>
struct Halves {
  uint32_t left[kLanes];
  uint32_t right[kLanes];
};

// Two rounds per step, so that the halves never change places: after an even
// number of rounds `left` is L and `right` is R. The lanes are spelt out by
// the fold expressions rather than looped over, so that every half stays in a
// register whatever the optimiser decides about loops.
template <size_t... kLane>
void EncipherRounds(Halves<sizeof...(kLane)>& h, const Subkeys& subkeys,
                    std::index_sequence<kLane...>) {
  for (size_t i = 0; i < 16; i += 2) {
    ((h.left[kLane] ^= Feistel(h.right[kLane], subkeys[i])), ...);
    ((h.right[kLane] ^= Feistel(h.left[kLane], subkeys[i + 1])), ...);
  }
}

// From (L16, R16) back to (L0, R0).
template <size_t... kLane>
void DecipherRounds(Halves<sizeof...(kLane)>& h, const Subkeys& subkeys,
                    std::index_sequence<kLane...>) {
  for (size_t i = 16; i > 0; i -= 2) {
    ((h.right[kLane] ^= Feistel(h.left[kLane], subkeys[i - 1])), ...);
    ((h.left[kLane] ^= Feistel(h.right[kLane], subkeys[i - 2])), ...);
  }
}

template <size_t kLanes>
void EncipherRounds(Halves<kLanes>& h, const Subkeys& subkeys) {
  EncipherRounds(h, subkeys, std::make_index_sequence<kLanes>());
}

template <size_t kLanes>
void DecipherRounds(Halves<kLanes>& h, const Subkeys& subkeys) {
  DecipherRounds(h, subkeys, std::make_index_sequence<kLanes>());
}

// Exchanges the bits of `a` selected by `mask` << shift with the bits of `b`
// selected by `mask`.
inline void SwapBits(uint32_t& a, uint32_t& b, int shift, uint32_t mask) {
  const uint32_t t = ((a >> shift) ^ b) & mask;
  b ^= t;
  a ^= t << shift;
}

// IP as five exchanges of bit groups between the halves (a transposition of
// the block's 8 x 8 bit matrix); FP undoes them in the opposite order.
inline void InitialPermutation(uint64_t block, uint32_t& left, uint32_t& right) {
  left = uint32_t(block >> 32);
  right = uint32_t(block);
  SwapBits(left, right, 4, 0x0F0F0F0F);
  SwapBits(left, right, 16, 0x0000FFFF);
  SwapBits(right, left, 2, 0x33333333);
  SwapBits(right, left, 8, 0x00FF00FF);
  SwapBits(left, right, 1, 0x55555555);
}

inline uint64_t FinalPermutation(uint32_t left, uint32_t right) {
  SwapBits(left, right, 1, 0x55555555);
  SwapBits(right, left, 8, 0x00FF00FF);
  SwapBits(right, left, 2, 0x33333333);
  SwapBits(left, right, 16, 0x0000FFFF);
  SwapBits(left, right, 4, 0x0F0F0F0F);
  return uint64_t{left} << 32 | right;
}

inline uint64_t ReverseBitsOfEachByte(uint64_t v) {
  v = (v & 0xF0F0F0F0F0F0F0F0) >> 4 | (v & 0x0F0F0F0F0F0F0F0F) << 4;
  v = (v & 0xCCCCCCCCCCCCCCCC) >> 2 | (v & 0x3333333333333333) << 2;
  return (v & 0xAAAAAAAAAAAAAAAA) >> 1 | (v & 0x5555555555555555) << 1;
}

// The 64 bits in the standard's numbering: bit 1 is the most significant.
inline uint64_t Load(const uint8_t* bytes, bool lsb_first) {
  uint64_t v = 0;
  for (size_t i = 0; i < 8; ++i) v = (v << 8) | bytes[i];
  return lsb_first ? ReverseBitsOfEachByte(v) : v;
}

inline void Store(uint64_t v, bool lsb_first, uint8_t* bytes) {
  if (lsb_first) v = ReverseBitsOfEachByte(v);
  for (size_t i = 8; i-- > 0; v >>= 8) bytes[i] = uint8_t(v);
}

// IP of each of kLanes blocks, one after the other in `bytes`.
template <size_t kLanes>
Halves<kLanes> LoadHalves(const uint8_t* bytes, bool lsb_first) {
  Halves<kLanes> h;
  for (size_t n = 0; n < kLanes; ++n) {
    InitialPermutation(Load(bytes + 8 * n, lsb_first), h.left[n], h.right[n]);
  }
  return h;
}

template <size_t kLanes>
void StoreHalves(const Halves<kLanes>& h, bool lsb_first, uint8_t* bytes) {
  for (size_t n = 0; n < kLanes; ++n) {
    Store(FinalPermutation(h.left[n], h.right[n]), lsb_first, bytes + 8 * n);
  }
}

DesBlock SplitKey(const TripleDesKey& key, size_t offset) {
  DesBlock half;
  for (size_t i = 0; i < half.size(); ++i) half[i] = key[offset + i];
  return half;
}

enum class Direction { kEncipher, kDecipher };

// The client's DES leaves the halves in place after the last round, and FP
// followed by IP (with the bit order reversed and restored in between) is the
// identity, so the three passes run on the halves directly: one IP, 48
// rounds, one FP.
static_assert(!kCipherDes.final_swap);

template <size_t kLanes>
void TripleDesLanes(const Subkeys& k1, const Subkeys& k2, Direction direction, uint8_t* bytes) {
  Halves<kLanes> h = LoadHalves<kLanes>(bytes, kCipherDes.lsb_first_bits);
  if (direction == Direction::kEncipher) {
    EncipherRounds(h, k1);
    DecipherRounds(h, k2);
    EncipherRounds(h, k1);
  } else {
    DecipherRounds(h, k1);
    EncipherRounds(h, k2);
    DecipherRounds(h, k1);
  }
  StoreHalves(h, kCipherDes.lsb_first_bits, bytes);
}

// The inverse of PackSubkey.
constexpr uint64_t UnpackSubkey(uint64_t packed) {
  constexpr int kGroupOfByte[8] = {0, 6, 4, 2, 1, 7, 5, 3};
  uint64_t subkey48 = 0;
  for (int byte = 0; byte < 8; ++byte) {
    subkey48 |= ((packed >> (8 * byte)) & 0x3F) << (42 - 6 * kGroupOfByte[byte]);
  }
  return subkey48;
}

static_assert(UnpackSubkey(PackSubkey(0x123456789ABC)) == 0x123456789ABC);

DesSubkeys48 Unpacked(const Subkeys& subkeys) {
  DesSubkeys48 unpacked;
  for (size_t i = 0; i < 16; ++i) unpacked[i] = UnpackSubkey(subkeys[i]);
  return unpacked;
}

// From this many blocks on, a pass of the bitsliced rounds (which take as
// long for one block as for 128) takes less time than the table rounds.
constexpr size_t kBitslicedFrom = 56;

// Five blocks at a time: a stream address is about five blocks, and five
// lanes still fit in the registers.
void TripleDesBlocks(const Subkeys& k1, const Subkeys& k2, Direction direction,
                     std::span<uint8_t> bytes) {
  uint8_t* block = bytes.data();
  size_t count = bytes.size() / 8;
  // Whole passes, and a last part pass when it has enough blocks.
  const size_t part = count % kBitslicedBlocksPerPass;
  const size_t sliced = part >= kBitslicedFrom ? count : count - part;
  if (sliced > 0) {
    BitslicedTripleDes(Unpacked(k1), Unpacked(k2), direction == Direction::kDecipher, block,
                       sliced);
    block += 8 * sliced;
    count -= sliced;
  }
  for (; count >= 5; count -= 5, block += 40) TripleDesLanes<5>(k1, k2, direction, block);
  switch (count) {
    case 4:
      return TripleDesLanes<4>(k1, k2, direction, block);
    case 3:
      return TripleDesLanes<3>(k1, k2, direction, block);
    case 2:
      return TripleDesLanes<2>(k1, k2, direction, block);
    case 1:
      return TripleDesLanes<1>(k1, k2, direction, block);
  }
}

}  // namespace

DesKeySchedule::DesKeySchedule(const DesBlock& key, DesVariant variant) : variant_(variant) {
  constexpr uint32_t kMask28 = (1u << 28) - 1;
  const uint64_t bits = Load(key.data(), variant.lsb_first_bits);
  uint64_t permuted = 0;
  for (size_t byte = 0; byte < 8; ++byte) {
    permuted |= kPc1[byte][(bits >> (57 - 8 * byte)) & 0x7F];
  }
  auto c = uint32_t(permuted >> 28) & kMask28;
  auto d = uint32_t(permuted) & kMask28;
  for (size_t i = 0; i < 16; ++i) {
    const int s = kShifts[i];
    c = ((c << s) | (c >> (28 - s))) & kMask28;
    d = ((d << s) | (d >> (28 - s))) & kMask28;
    subkeys_[i] = kPc2[0][c >> 21] | kPc2[1][(c >> 14) & 0x7F] | kPc2[2][(c >> 7) & 0x7F] |
                  kPc2[3][c & 0x7F] | kPc2[4][d >> 21] | kPc2[5][(d >> 14) & 0x7F] |
                  kPc2[6][(d >> 7) & 0x7F] | kPc2[7][d & 0x7F];
  }
}

DesBlock DesKeySchedule::Encipher(const DesBlock& block) const {
  DesBlock out = block;
  Halves<1> h = LoadHalves<1>(out.data(), variant_.lsb_first_bits);
  EncipherRounds(h, subkeys_);
  // (L16, R16); the standard exchanges them before the final permutation.
  if (variant_.final_swap) std::swap(h.left[0], h.right[0]);
  StoreHalves(h, variant_.lsb_first_bits, out.data());
  return out;
}

DesBlock DesKeySchedule::Decipher(const DesBlock& block) const {
  DesBlock out = block;
  Halves<1> h = LoadHalves<1>(out.data(), variant_.lsb_first_bits);
  // Undo the exchange (if any), then the rounds from the sixteenth down.
  if (variant_.final_swap) std::swap(h.left[0], h.right[0]);
  DecipherRounds(h, subkeys_);
  StoreHalves(h, variant_.lsb_first_bits, out.data());
  return out;
}

DesBlock DesEncipher(const DesBlock& key, const DesBlock& block, DesVariant variant) {
  return DesKeySchedule(key, variant).Encipher(block);
}

DesBlock DesDecipher(const DesBlock& key, const DesBlock& block, DesVariant variant) {
  return DesKeySchedule(key, variant).Decipher(block);
}

TripleDes::TripleDes(const TripleDesKey& key)
    : k1_(SplitKey(key, 0), kCipherDes), k2_(SplitKey(key, 8), kCipherDes) {}

void TripleDes::EncipherBlocks(std::span<uint8_t> bytes) const {
  TripleDesBlocks(k1_.subkeys_, k2_.subkeys_, Direction::kEncipher, bytes);
}

void TripleDes::DecipherBlocks(std::span<uint8_t> bytes) const {
  TripleDesBlocks(k1_.subkeys_, k2_.subkeys_, Direction::kDecipher, bytes);
}

DesBlock TripleDes::Encipher(const DesBlock& block) const {
  DesBlock out = block;
  EncipherBlocks(out);
  return out;
}

DesBlock TripleDes::Decipher(const DesBlock& block) const {
  DesBlock out = block;
  DecipherBlocks(out);
  return out;
}

DesBlock TripleDesEncipher(const TripleDesKey& key, const DesBlock& block) {
  return TripleDes(key).Encipher(block);
}

DesBlock TripleDesDecipher(const TripleDesKey& key, const DesBlock& block) {
  return TripleDes(key).Decipher(block);
}

}  // namespace zeva
