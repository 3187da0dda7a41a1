/*
 * Turns the hex text of a public key into its 65 bytes. It also holds the key built into the
 * updater, parsed once on first use.
 */
#include "updater/manifest_signature.h"

namespace zeva {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<UpdatePublicKey> ParseUpdatePublicKey(std::string_view hex) {
  UpdatePublicKey key{};
  if (hex.size() != key.size() * 2) return std::nullopt;
  for (size_t i = 0; i < key.size(); ++i) {
    const int high = HexDigit(hex[2 * i]), low = HexDigit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // Two digits make one byte, high nibble first: "4f" gives 0x4F.
    key[i] = uint8_t(high << 4 | low);
  }
  // Only the uncompressed form, which starts with 04, is accepted.
  if (key[0] != 0x04) return std::nullopt;
  return key;
}

const UpdatePublicKey& BuiltInUpdateKey() {
  // The build checks the setting's form, so it always parses.
  static const UpdatePublicKey key = ParseUpdatePublicKey(ZEVA_UPDATE_PUBLIC_KEY_HEX).value();
  return key;
}

}  // namespace zeva
