// The DES block function as the client's cipher uses it, and two-key triple
// DES on one block. The client's DES differs from FIPS 46-3 in two points that
// the service and the installer share, so they must stay exactly as they are:
// bits are numbered from the least significant bit of each byte, and the
// halves are not exchanged after the last round. Both points are switches of
// DesVariant so that the rounds can be checked against the standard's vectors.
#pragma once

#include <array>
#include <cstdint>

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

// One DES pass with an 8-byte key (the key schedule is computed at each call).
// DesDecipher is the exact inverse of DesEncipher for every variant.
DesBlock DesEncipher(const DesBlock& key, const DesBlock& block, DesVariant variant = {});
DesBlock DesDecipher(const DesBlock& key, const DesBlock& block, DesVariant variant = {});

// K1 is bytes 0..7 of the key, K2 bytes 8..15.
using TripleDesKey = std::array<uint8_t, 16>;

// E(K1, D(K2, E(K1, x))) and its inverse D(K1, E(K2, D(K1, y))), with the
// client's DES.
DesBlock TripleDesEncipher(const TripleDesKey& key, const DesBlock& block);
DesBlock TripleDesDecipher(const TripleDesKey& key, const DesBlock& block);

}  // namespace zeva
