/*
 * Makes and uses P-256 ECDSA keys with OpenSSL to sign update manifests. Private keys move around
 * as PEM text. ReadPrivateKey parses such a key and drops anything that is not an EC key on
 * prime256v1, so PublicKeyOf and SignManifest both give nothing for a wrong key. PointOf exports
 * the public point in uncompressed form. SignManifest hashes the message with SHA-256, lets
 * OpenSSL make a DER signature, then unpacks it into fixed-width r and s.
 */
#include "tools/admin/update_signing.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace zeva::admin {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Nothing comes back when the memory buffer cannot be made, the PEM does not parse, or the key has
// another type or curve; callers treat each of these as an unusable key.
Key ReadPrivateKey(std::string_view pem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), int(pem.size())),
                                                BIO_free);
  Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr,
          EVP_PKEY_free);
  if (!key) return key;
  // Only a P-256 key makes signatures the updater takes.
  char group[64] = {};
  size_t length = 0;
  // The checks short-circuit, so the group of a key that is not EC is never queried; a failed
  // group query drops the key like a wrong curve.
  if (!EVP_PKEY_is_a(key.get(), "EC") ||
      EVP_PKEY_get_utf8_string_param(key.get(), OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group,
                                     &length) != 1 ||
      std::string_view(group) != "prime256v1") {
    key.reset();
  }
  return key;
}

// Gives nothing unless the exported point fills the array exactly and starts with 0x04, the
// uncompressed-form marker; a compressed point (0x02 or 0x03 first) or one of another length is
// refused.
std::optional<UpdatePublicKey> PointOf(EVP_PKEY* key) {
  UpdatePublicKey point{};
  size_t length = 0;
  // Uncompressed, as the updater's BCrypt blob takes it.
  EVP_PKEY_set_utf8_string_param(key, OSSL_PKEY_PARAM_EC_POINT_CONVERSION_FORMAT, "uncompressed");
  if (EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size(),
                                      &length) != 1 ||
      length != point.size() || point[0] != 0x04) {
    return std::nullopt;
  }
  return point;
}

}  // namespace

// The build without OpenSSL links the definition that returns false instead.
bool SigningAvailable() { return true; }

std::optional<UpdateKeyPair> MakeUpdateKeyPair() {
  Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
  if (!key) return std::nullopt;
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  if (!bio ||
      PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    return std::nullopt;
  }
  char* data = nullptr;
  // The pointer leads into the BIO's own buffer, so the string is copied out below before `bio` is
  // freed on return.
  const long size = BIO_get_mem_data(bio.get(), &data);
  const std::optional<UpdatePublicKey> point = PointOf(key.get());
  if (!point || size <= 0) return std::nullopt;
  return UpdateKeyPair{std::string(data, size_t(size)), *point};
}

std::optional<UpdatePublicKey> PublicKeyOf(std::string_view private_pem) {
  Key key = ReadPrivateKey(private_pem);
  if (!key) return std::nullopt;
  return PointOf(key.get());
}

std::optional<std::string> SignManifest(std::string_view private_pem, std::string_view message) {
  Key key = ReadPrivateKey(private_pem);
  if (!key) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  size_t der_size = 0;
  // Called first with a null output, EVP_DigestSign only reports the largest DER size; the second
  // call writes the signature and sets der_size to the real length, which can be smaller.
  if (!md || EVP_DigestSignInit(md.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
      EVP_DigestSign(md.get(), nullptr, &der_size,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
    return std::nullopt;
  }
  std::string der(der_size, '\0');
  auto* der_bytes = reinterpret_cast<unsigned char*>(der.data());
  if (EVP_DigestSign(md.get(), der_bytes, &der_size,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
    return std::nullopt;
  }
  // OpenSSL gives DER; the updater takes r and s, 32 bytes each.
  const unsigned char* p = der_bytes;
  // d2i_ECDSA_SIG moves `p` forward, which is why it works on a copy of der_bytes.
  std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> sig(
      d2i_ECDSA_SIG(nullptr, &p, long(der_size)), ECDSA_SIG_free);
  if (!sig) return std::nullopt;
  std::string raw(kManifestSignatureSize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(raw.data());
  // BN_bn2binpad pads with leading zeros to exactly 32 bytes, e.g. an r of 31 significant bytes
  // becomes 0x00 followed by those 31; a value that does not fit gives -1 and fails.
  if (BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), out, 32) != 32 ||
      BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), out + 32, 32) != 32) {
    return std::nullopt;
  }
  return raw;
}

}  // namespace zeva::admin
