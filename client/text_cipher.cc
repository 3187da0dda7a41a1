#include "client/text_cipher.h"

#include <cstddef>
#include <string_view>

#include "base/codepage.h"
#include "client/des.h"

namespace zeva {
namespace {

constexpr int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::optional<CipherKey> ParseKey(std::string_view hex) {
  CipherKey key{};
  if (hex.size() != 2 * key.size()) return std::nullopt;
  for (size_t i = 0; i < key.size(); ++i) {
    const int high = HexValue(hex[2 * i]), low = HexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    key[i] = uint8_t(high << 4 | low);
  }
  return key;
}

static_assert(ParseKey(ZEVA_CIPHER_KEY_HEX).has_value(),
              "ZEVA_CIPHER_KEY_HEX must be 30 hexadecimal digits");

constexpr CipherKey kBuiltInKey = *ParseKey(ZEVA_CIPHER_KEY_HEX);

// The 15 key bytes followed by one zero byte: K1 and K2 of the triple DES.
TripleDesKey ExtendKey(const CipherKey& key) {
  TripleDesKey extended{};
  for (size_t i = 0; i < key.size(); ++i) extended[i] = key[i];
  return extended;
}

DesBlock BlockAt(const std::string& bytes, size_t offset) {
  DesBlock block;
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(bytes[offset + i]);
  return block;
}

void PutBlock(std::string& bytes, size_t offset, const DesBlock& block) {
  for (size_t i = 0; i < block.size(); ++i) bytes[offset + i] = char(block[i]);
}

size_t RoundUpToBlock(size_t n) { return (n + 7) / 8 * 8; }

// Reads a pair of characters the way the service's digits have always been
// read: up to two hexadecimal digits, stopping at the first other character.
uint8_t ReadPair(std::string_view pair) {
  unsigned value = 0;
  for (char c : pair) {
    const int digit = HexValue(c);
    if (digit < 0) break;
    value = value << 4 | unsigned(digit);
  }
  return uint8_t(value);
}

}  // namespace

const CipherKey& BuiltInCipherKey() { return kBuiltInKey; }

std::optional<CipherKey> ParseCipherKey(std::string_view hex) { return ParseKey(hex); }

Text EncipherText(TextView text, const CipherKey& key) {
  std::string bytes = TextToAnsi(text, AnsiScope::kSystem);
  if (bytes.empty()) return {};
  bytes.resize(RoundUpToBlock(bytes.size()), '\0');

  const TripleDesKey triple_key = ExtendKey(key);
  for (size_t offset = 0; offset < bytes.size(); offset += 8) {
    PutBlock(bytes, offset, TripleDesEncipher(triple_key, BlockAt(bytes, offset)));
  }

  static constexpr char kDigits[] = "0123456789abcdef";
  std::string digits;
  digits.reserve(2 * bytes.size());
  for (char b : bytes) {
    digits.push_back(kDigits[uint8_t(b) >> 4]);
    digits.push_back(kDigits[uint8_t(b) & 0xF]);
  }
  // Cipher bytes of value 0 at the end are not written; the reader restores
  // them from the zero padding of the last block.
  const size_t last = digits.find_last_not_of('0');
  digits.resize(last == std::string::npos ? 0 : last + 1);
  if (digits.size() % 2 != 0) digits.push_back('0');
  return AsciiToText(digits);
}

Text DecipherText(TextView digits, const CipherKey& key) {
  const std::string chars = TextToAnsi(digits, AnsiScope::kSystem);
  if (chars.empty()) return {};

  const size_t count = (chars.size() + 1) / 2;
  std::string bytes(RoundUpToBlock(count), '\0');
  for (size_t i = 0; i < count; ++i) {
    bytes[i] = char(ReadPair(std::string_view(chars).substr(2 * i, 2)));
  }

  const TripleDesKey triple_key = ExtendKey(key);
  for (size_t offset = 0; offset < bytes.size(); offset += 8) {
    PutBlock(bytes, offset, TripleDesDecipher(triple_key, BlockAt(bytes, offset)));
  }

  const size_t end = bytes.find('\0');
  return AnsiToText(
      std::string_view(bytes).substr(0, end == std::string::npos ? bytes.size() : end));
}

}  // namespace zeva
