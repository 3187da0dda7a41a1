#include "client/text_cipher.h"

#include <array>
#include <cstddef>
#include <span>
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

std::span<uint8_t> AsBytes(std::string& bytes) {
  return {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()};
}

size_t RoundUpToBlock(size_t n) { return (n + 7) / 8 * 8; }

// The value of each character as a hexadecimal digit, -1 for the others.
constexpr std::array<int8_t, 256> kDigitValues = [] {
  std::array<int8_t, 256> values{};
  for (size_t c = 0; c < values.size(); ++c) values[c] = int8_t(HexValue(char(c)));
  return values;
}();

// Reads a pair of characters the way the service's digits have always been
// read: up to two hexadecimal digits, stopping at the first other character.
uint8_t ReadPair(std::string_view pair) {
  const int high = kDigitValues[uint8_t(pair[0])];
  if (high < 0) return 0;
  const int low = pair.size() > 1 ? kDigitValues[uint8_t(pair[1])] : -1;
  return uint8_t(low < 0 ? high : high << 4 | low);
}

}  // namespace

const CipherKey& BuiltInCipherKey() { return kBuiltInKey; }

std::optional<CipherKey> ParseCipherKey(std::string_view hex) { return ParseKey(hex); }

Text EncipherText(TextView text, const CipherKey& key) {
  std::string bytes = TextToAnsi(text, AnsiScope::kSystem);
  if (bytes.empty()) return {};
  bytes.resize(RoundUpToBlock(bytes.size()), '\0');

  TripleDes(ExtendKey(key)).EncipherBlocks(AsBytes(bytes));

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

  TripleDes(ExtendKey(key)).DecipherBlocks(AsBytes(bytes));

  const size_t end = bytes.find('\0');
  return AnsiToText(
      std::string_view(bytes).substr(0, end == std::string::npos ? bytes.size() : end));
}

}  // namespace zeva
