// zeva-admin.exe: no OpenSSL on Windows, so keys are made and manifests
// signed with the Linux build; showing a manifest's signature works here.
#include "tools/admin/update_signing.h"

namespace zeva::admin {

bool SigningAvailable() { return false; }
std::optional<UpdateKeyPair> MakeUpdateKeyPair() { return std::nullopt; }
std::optional<UpdatePublicKey> PublicKeyOf(std::string_view) { return std::nullopt; }
std::optional<std::string> SignManifest(std::string_view, std::string_view) { return std::nullopt; }

}  // namespace zeva::admin
