// The text cipher for stored addresses and passwords: two-key triple DES in
// the client's own bit order, block by block, written as hexadecimal digits.
// The service and the operators' tools encipher with the same code and key.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/text.h"

namespace zeva {

using CipherKey = std::array<uint8_t, 15>;

// The key the build was made with (CMake cache variable ZEVA_CIPHER_KEY).
const CipherKey& BuiltInCipherKey();
// 30 hexadecimal digits, either case; nothing for any other text.
std::optional<CipherKey> ParseCipherKey(std::string_view hex);

// The text as bytes of the system's ANSI code page, enciphered, in lower-case
// hexadecimal digits with the trailing zero bytes of the cipher text left out.
Text EncipherText(TextView text, const CipherKey& key = BuiltInCipherKey());
// The inverse; meaningless digits give meaningless text, never an error.
Text DecipherText(TextView digits, const CipherKey& key = BuiltInCipherKey());

}  // namespace zeva
