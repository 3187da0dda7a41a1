// The text cipher for stored addresses and passwords: two-key triple DES in
// the client's own bit order, block by block, written as hexadecimal digits.
// The service and the operators' tools encipher with the same code and key.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "client/des.h"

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

// A key with its DES key schedules computed once, for many texts; the two
// functions above keep one per thread for the last key they were given. A
// plain value: copies and concurrent use from several threads need no care.
class PreparedCipherKey {
 public:
  explicit PreparedCipherKey(const CipherKey& key);

  Text Encipher(TextView text) const;    // EncipherText(text, key)
  Text Decipher(TextView digits) const;  // DecipherText(digits, key)
  // The digits as bytes of the system's ANSI code page, which for ASCII
  // digits are their own bytes in every code page: for those the same as
  // Decipher(AsciiToText(digits)) without the copy.
  Text DecipherAnsi(std::string_view digits) const;

 private:
  friend class DecipherBatch;

  TripleDes des_;
};

// Many texts deciphered together, each as PreparedCipherKey::Decipher would:
// for hundreds of texts far faster than one by one, as their blocks go
// through the cipher together. Not for use from several threads at once.
class DecipherBatch {
 public:
  // The key must outlive the batch.
  explicit DecipherBatch(const PreparedCipherKey& key) : key_(key) {}

  // `*out` receives the deciphered digits at the next Run(); it must stay
  // where it is until then. The digits themselves are not kept.
  void Add(TextView digits, Text* out);
  // The same for digits as ANSI bytes (PreparedCipherKey::DecipherAnsi).
  void AddAnsi(std::string_view digits, Text* out);
  // Deciphers everything added since the last Run.
  void Run();

 private:
  struct Item {
    Text* out;
    size_t offset;  // of its blocks in bytes_
    size_t size;
  };

  const PreparedCipherKey& key_;
  std::vector<uint8_t> bytes_;
  std::vector<Item> items_;
};

}  // namespace zeva
