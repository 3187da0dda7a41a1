// Verification with OpenSSL, for the operators' tool and the tests on Linux.
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <memory>

#include "updater/manifest_signature.h"

namespace zeva {

bool VerifyManifestSignature(std::string_view message, std::string_view signature,
                             const UpdatePublicKey& key) {
  if (signature.size() != kManifestSignatureSize) return false;
  // The key from its point.
  char group[] = "prime256v1";
  // OSSL_PARAM holds non-const pointers, so the group name and the point are copied into local
  // arrays that outlive EVP_PKEY_fromdata.
  unsigned char point[65];
  std::copy(key.begin(), key.end(), point);
  const OSSL_PARAM params[] = {
      OSSL_PARAM_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
      OSSL_PARAM_octet_string(OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point), OSSL_PARAM_END};
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> from(
      EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr), EVP_PKEY_CTX_free);
  EVP_PKEY* raw_key = nullptr;
  // Any failure to build a public key from the group and the point returns false.
  if (!from || EVP_PKEY_fromdata_init(from.get()) <= 0 ||
      EVP_PKEY_fromdata(from.get(), &raw_key, EVP_PKEY_PUBLIC_KEY,
                        const_cast<OSSL_PARAM*>(params)) <= 0) {
    return false;
  }
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(raw_key, EVP_PKEY_free);
  // r and s as the DER structure OpenSSL verifies.
  std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> sig(ECDSA_SIG_new(), ECDSA_SIG_free);
  const auto* bytes = reinterpret_cast<const unsigned char*>(signature.data());
  // The first 32 bytes are r and the next 32 are s, both big-endian.
  BIGNUM* r = BN_bin2bn(bytes, 32, nullptr);
  BIGNUM* s = BN_bin2bn(bytes + 32, 32, nullptr);
  // ECDSA_SIG_set0 takes r and s only when it succeeds. On failure they are still owned here and
  // are freed; BN_free ignores a null.
  if (!sig || !r || !s || !ECDSA_SIG_set0(sig.get(), r, s)) {
    BN_free(r);
    BN_free(s);
    return false;
  }
  unsigned char* der = nullptr;
  // With a null der, i2d allocates the buffer itself; der_owner frees it with OPENSSL_free.
  const int der_size = i2d_ECDSA_SIG(sig.get(), &der);
  if (der_size <= 0) return false;
  std::unique_ptr<unsigned char, void (*)(unsigned char*)> der_owner(
      der, [](unsigned char* p) { OPENSSL_free(p); });
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // EVP_DigestVerify hashes the message with SHA-256 and checks the DER signature. Only 1 means
  // valid; 0 and the negative error results both give false.
  return md && EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha256(), nullptr, pkey.get()) > 0 &&
         EVP_DigestVerify(md.get(), der, size_t(der_size),
                          reinterpret_cast<const unsigned char*>(message.data()),
                          message.size()) == 1;
}

}  // namespace zeva
