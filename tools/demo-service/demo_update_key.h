// The demo update key's private half. Patchkin.exe is built with its public
// half by default (ZEVA_UPDATE_PUBLIC_KEY), so the demo service's updates
// install. It is published here and is for tests and the demo only: a
// service of its own makes its own key pair with zeva-admin manifest keygen.
#pragma once

namespace zeva::demo {

inline constexpr char kDemoUpdatePrivateKey[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQguaefRnxpnhloZUiX\n"
    "P80gQtOnxx1MQO13qF05goDYIVWhRANCAARkJwFg2AjNBB8UWWZFao1jd2wdZrea\n"
    "m+brGaHLpJXLjUTbBBRsEiDipGBhJbH/AGp49oCvWv/NQJzzgKfnAgrl\n"
    "-----END PRIVATE KEY-----\n";

}  // namespace zeva::demo
