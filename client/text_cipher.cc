#include "client/text_cipher.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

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
uint8_t ReadPair(int high, int low) {
  if (high < 0) return 0;
  return uint8_t(low < 0 ? high : high << 4 | low);
}

// The key schedules of the last key this thread used.
const PreparedCipherKey& PreparedForThisThread(const CipherKey& key) {
  thread_local CipherKey cached_key{};
  thread_local std::optional<PreparedCipherKey> cached;
  if (!cached || cached_key != key) {
    cached.emplace(key);
    cached_key = key;
  }
  return *cached;
}

// Texts up to this many bytes are worked on in a buffer on the stack.
constexpr size_t kStackBytes = 256;

bool IsAscii(TextView text) {
  char16_t all = 0;
  for (char16_t c : text) all |= c;
  return all < 0x80;
}

// The bytes of the digits, then zero bytes up to the end of the last block:
// `bytes` has room for RoundUpToBlock((chars.size() + 1) / 2).
void ReadDigits(std::string_view chars, uint8_t* bytes) {
  const auto value = [&](size_t i) { return int(kDigitValues[uint8_t(chars[i])]); };
  size_t count = chars.size() / 2;
  for (size_t i = 0; i < count; ++i) bytes[i] = ReadPair(value(2 * i), value(2 * i + 1));
  if (chars.size() % 2 != 0) bytes[count++] = ReadPair(value(chars.size() - 1), -1);
  std::fill(bytes + count, bytes + RoundUpToBlock(count), uint8_t{0});
}

// The deciphered bytes up to the first zero byte, as text.
Text PlainText(const uint8_t* bytes, size_t size) {
  const size_t end = size_t(std::find(bytes, bytes + size, uint8_t{0}) - bytes);
  return AnsiToText(std::string_view(reinterpret_cast<const char*>(bytes), end));
}

// Digits as ANSI bytes, handed to `use`: on the stack when they are few
// ASCII ones (the ANSI form of ASCII is the same bytes in every code page).
template <typename Use>
auto WithAnsiDigits(TextView digits, Use use) {
  if (digits.size() <= kStackBytes && IsAscii(digits)) {
    char chars[kStackBytes];
    for (size_t i = 0; i < digits.size(); ++i) chars[i] = char(digits[i]);
    return use(std::string_view(chars, digits.size()));
  }
  return use(std::string_view(TextToAnsi(digits, AnsiScope::kSystem)));
}

}  // namespace

const CipherKey& BuiltInCipherKey() { return kBuiltInKey; }

std::optional<CipherKey> ParseCipherKey(std::string_view hex) { return ParseKey(hex); }

Text EncipherText(TextView text, const CipherKey& key) {
  return PreparedForThisThread(key).Encipher(text);
}

Text DecipherText(TextView digits, const CipherKey& key) {
  return PreparedForThisThread(key).Decipher(digits);
}

PreparedCipherKey::PreparedCipherKey(const CipherKey& key) : des_(ExtendKey(key)) {}

Text PreparedCipherKey::Encipher(TextView text) const {
  std::string bytes = TextToAnsi(text, AnsiScope::kSystem);
  if (bytes.empty()) return {};
  bytes.resize(RoundUpToBlock(bytes.size()), '\0');

  des_.EncipherBlocks(AsBytes(bytes));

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

Text PreparedCipherKey::Decipher(TextView digits) const {
  return WithAnsiDigits(digits, [this](std::string_view chars) { return DecipherAnsi(chars); });
}

Text PreparedCipherKey::DecipherAnsi(std::string_view chars) const {
  if (chars.empty()) return {};
  const size_t size = RoundUpToBlock((chars.size() + 1) / 2);
  uint8_t stack_bytes[kStackBytes];
  std::vector<uint8_t> heap_bytes;
  uint8_t* bytes = stack_bytes;
  if (size > kStackBytes) {
    heap_bytes.resize(size);
    bytes = heap_bytes.data();
  }
  ReadDigits(chars, bytes);
  des_.DecipherBlocks({bytes, size});
  return PlainText(bytes, size);
}

void DecipherBatch::Add(TextView digits, Text* out) {
  WithAnsiDigits(digits, [&](std::string_view chars) { AddAnsi(chars, out); });
}

void DecipherBatch::AddAnsi(std::string_view chars, Text* out) {
  const size_t size = RoundUpToBlock((chars.size() + 1) / 2);
  const size_t offset = bytes_.size();
  bytes_.resize(offset + size);
  ReadDigits(chars, bytes_.data() + offset);
  items_.push_back({out, offset, size});
}

void DecipherBatch::Run() {
  // Each text is whole blocks, and each block is deciphered on its own.
  key_.des_.DecipherBlocks(bytes_);
  for (const Item& item : items_) *item.out = PlainText(bytes_.data() + item.offset, item.size);
  bytes_.clear();
  items_.clear();
}

}  // namespace zeva
