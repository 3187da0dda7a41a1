// The access check of a paid channel: may this session watch it?
#pragma once

#include <cstdint>

#include "base/http_get.h"
#include "base/text.h"
#include "client/session_state.h"

namespace zeva {

// Status tokens of the check; internal to the client, never shown.
inline constexpr char16_t kAccessGranted[] = u"cn";          // <Result>1</Result>
inline constexpr char16_t kAccessUnknownSession[] = u"un1";  // -1
inline constexpr char16_t kAccessUnknownChannel[] = u"un2";  // -2
inline constexpr char16_t kAccessNeedsLogin[] = u"un3";      // -3
inline constexpr char16_t kAccessNeedsCard[] = u"un4";       // -4
inline constexpr char16_t kAccessNotInPackage[] = u"un5";    // -5
inline constexpr char16_t kAccessNoAnswer[] = u"0";          // not opened, or a failure
// An answer without any of the six markers gives the empty token.

// Sends tvcheck.action for the channel id with `tick_count` as "tmp". Each
// chunk of 1024 bytes is tested on its own; the last one with a marker decides.
Text CheckChannelAccess(const SessionState& session, const HttpGetFactory& http,
                        TextView channel_id, uint32_t tick_count);

}  // namespace zeva
