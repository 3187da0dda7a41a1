// The signature of an update manifest: ECDSA P-256 with SHA-256 over the
// manifest's exact bytes, kept in a file beside it (the manifest's URL +
// ".sig") as r and s, 32 bytes each, big-endian. The updater takes a
// manifest only with a valid signature by the key built into it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zeva {

// The uncompressed point 04 X Y.
using UpdatePublicKey = std::array<uint8_t, 65>;

inline constexpr size_t kManifestSignatureSize = 64;

// 130 hex digits (either letter case) of an uncompressed point; nothing for
// any other text. The point itself is checked when it is used.
std::optional<UpdatePublicKey> ParseUpdatePublicKey(std::string_view hex);

// The key of the build setting ZEVA_UPDATE_PUBLIC_KEY.
const UpdatePublicKey& BuiltInUpdateKey();

// True when `signature` is exactly 64 bytes and a valid signature of
// `message` by `key`; false for everything else, a key that is no point of
// the curve included. Windows' BCrypt in the programs, OpenSSL natively.
bool VerifyManifestSignature(std::string_view message, std::string_view signature,
                             const UpdatePublicKey& key);

}  // namespace zeva
