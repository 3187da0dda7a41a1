// The DES block function as the client's cipher uses it, and two-key triple
// DES on one block. The client's DES differs from FIPS 46-3 in two points that
// the service and the installer share, so they must stay exactly as they are:
// bits are numbered from the least significant bit of each byte, and the
// halves are not exchanged after the last round. Both points are switches of
// DesVariant so that the rounds can be checked against the standard's vectors.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace zeva {

using DesBlock = std::array<uint8_t, 8>;

struct DesVariant {
  // Bit n of a block or key is bit (n - 1) mod 8 of byte (n - 1) div 8 counted
  // from the least significant bit; the standard counts from the most
  // significant bit.
  bool lsb_first_bits = true;
  // The standard puts R16 before L16 into the inverse initial permutation.
  bool final_swap = false;
};

inline constexpr DesVariant kCipherDes{};
inline constexpr DesVariant kStandardDes{.lsb_first_bits = false, .final_swap = true};

// The sixteen subkeys of one key, computed once for any number of blocks. A
// plain value: copies and concurrent use from several threads need no care.
class DesKeySchedule {
 public:
  explicit DesKeySchedule(const DesBlock& key, DesVariant variant = {});

  DesBlock Encipher(const DesBlock& block) const;
  // The exact inverse of Encipher for every variant.
  DesBlock Decipher(const DesBlock& block) const;

 private:
  friend class TripleDes;

  // Each subkey holds the eight 6-bit groups in the order the rounds read
  // them (see des.cc).
  std::array<uint64_t, 16> subkeys_;
  DesVariant variant_;
};

// One DES pass with an 8-byte key (the key schedule is computed at each call).
// DesDecipher is the exact inverse of DesEncipher for every variant.
DesBlock DesEncipher(const DesBlock& key, const DesBlock& block, DesVariant variant = {});
DesBlock DesDecipher(const DesBlock& key, const DesBlock& block, DesVariant variant = {});

// K1 is bytes 0..7 of the key, K2 bytes 8..15.
using TripleDesKey = std::array<uint8_t, 16>;

// E(K1, D(K2, E(K1, x))) and its inverse D(K1, E(K2, D(K1, y))), with the
// client's DES, the subkeys of K1 and K2 computed once.
class TripleDes {
 public:
  explicit TripleDes(const TripleDesKey& key);

  DesBlock Encipher(const DesBlock& block) const;
  DesBlock Decipher(const DesBlock& block) const;
  // Every whole block of `bytes` in place, each on its own (bytes beyond the
  // last whole block are left as they are). Long runs of blocks go through
  // the bitsliced rounds of des_bitslice.h, 128 blocks at a time.
  void EncipherBlocks(std::span<uint8_t> bytes) const;
  void DecipherBlocks(std::span<uint8_t> bytes) const;

 private:
  DesKeySchedule k1_, k2_;
};

// The same for a single block (the key schedule is computed at each call).
DesBlock TripleDesEncipher(const TripleDesKey& key, const DesBlock& block);
DesBlock TripleDesDecipher(const TripleDesKey& key, const DesBlock& block);

}  // namespace zeva
