// Verification with Windows' own BCrypt: nothing to ship beside the updater.
#include <windows.h>
// bcrypt.h builds on the types of windows.h.
#include <bcrypt.h>

#include <vector>

#include "updater/manifest_signature.h"
#include "updater/sha256.h"

namespace zeva {

bool VerifyManifestSignature(std::string_view message, std::string_view signature,
                             const UpdatePublicKey& key) {
  // A signature of any other length is refused before a provider is opened.
  if (signature.size() != kManifestSignatureSize) return false;
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0) != 0) {
    return false;
  }
  // BCRYPT_ECCKEY_BLOB then X and Y, without the point's leading 04.
  std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + 64);
  auto* header = reinterpret_cast<BCRYPT_ECCKEY_BLOB*>(blob.data());
  header->dwMagic = BCRYPT_ECDSA_PUBLIC_P256_MAGIC;
  // cbKey is the length of one coordinate, 32 bytes for P-256. X and Y follow the header.
  header->cbKey = 32;
  std::copy(key.begin() + 1, key.end(), blob.begin() + sizeof(BCRYPT_ECCKEY_BLOB));
  BCRYPT_KEY_HANDLE public_key = nullptr;
  bool valid = false;
  if (BCryptImportKeyPair(algorithm, nullptr, BCRYPT_ECCPUBLIC_BLOB, &public_key, blob.data(),
                          ULONG(blob.size()), 0) == 0) {
    // BCryptVerifySignature takes the digest, not the message, so the SHA-256 is computed here.
    // Its signature input is the 64 bytes of r then s, exactly as the file stores them.
    Sha256 hash;
    hash.Update(message.data(), message.size());
    std::array<uint8_t, 32> digest = hash.Finish();
    std::vector<UCHAR> sig(signature.begin(), signature.end());
    valid = BCryptVerifySignature(public_key, nullptr, digest.data(), ULONG(digest.size()),
                                  sig.data(), ULONG(sig.size()), 0) == 0;
    BCryptDestroyKey(public_key);
  }
  // The key is destroyed before the provider it was imported through. A failed import leaves valid
  // false.
  BCryptCloseAlgorithmProvider(algorithm, 0);
  return valid;
}

}  // namespace zeva
