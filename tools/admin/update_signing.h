// The private side of the update signatures, with OpenSSL: making a key
// pair, signing a manifest's bytes in the form the updater checks (r and s,
// 32 bytes each, big-endian). Linux only; the updater verifies with BCrypt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "updater/manifest_signature.h"

namespace zeva::admin {

// False in zeva-admin.exe, which has no OpenSSL: signing is done on Linux.
bool SigningAvailable();

struct UpdateKeyPair {
  std::string private_pem;  // PKCS#8, as `keygen` writes it
  UpdatePublicKey public_key;
};

std::optional<UpdateKeyPair> MakeUpdateKeyPair();

// The public key of a private key in PEM; nothing when it is no P-256 key.
std::optional<UpdatePublicKey> PublicKeyOf(std::string_view private_pem);

// The 64-byte signature of `message`; nothing when the key is unusable.
std::optional<std::string> SignManifest(std::string_view private_pem, std::string_view message);

}  // namespace zeva::admin
