// Two-key triple DES on many blocks at once, bitsliced: bit n of 128 blocks
// is held in one 128-bit word, and the S-boxes are Boolean gates on such
// words (client/des_sbox_gates.inc), so that one pass of the gates works on
// 128 blocks. Far faster than the table rounds of des.cc per block, but only
// worth it for dozens of blocks; des.cc decides.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zeva {

// The sixteen 48-bit subkeys of a DES key in the standard's order, bit 1 of
// each the most significant of its 48 bits.
using DesSubkeys48 = std::array<uint64_t, 16>;

// The blocks of one pass: fewer take as long as this many.
inline constexpr size_t kBitslicedBlocksPerPass = 128;

// The blocks are 8 bytes each, in the client's bit order (des.h); the halves
// stay in place after the last round, as kCipherDes does.
// Enciphering is E(K1, D(K2, E(K1, x))); deciphering is its inverse.
void BitslicedTripleDes(const DesSubkeys48& k1, const DesSubkeys48& k2, bool decipher,
                        uint8_t* blocks, size_t count);

}  // namespace zeva
