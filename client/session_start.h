// The two requests that prepare a run, made once each while the main window
// initialises: the session authorization and the channel-list download.
#pragma once

#include <cstdint>

#include "base/http_get.h"
#include "base/text.h"
#include "client/session_state.h"

namespace zeva {

class CXmlDocument;

// The acknowledgement value of an authorization: r (0 to 254) as 8 hex
// digits, "0001", r + 1 as 16 hex digits; always 28 lower-case digits.
Text MakeAcknowledgement(uint32_t r);

// The generator's first value after seeding it with `seed`, reduced to 0..254.
uint32_t AcknowledgementNumber(uint32_t seed);

// Sends auth.action with a new acknowledgement made from `tick_count` (the
// system's millisecond count). Writes the deciphered ServerUrl as the server
// address and, when an answer chunk carries one, the <Uuid> value as the
// session identifier. 1 when a chunk said "<Result>1</Result>", else 0.
int AuthorizeSession(SessionState& session, const HttpGetFactory& http, uint32_t tick_count);

// The largest catalogue answer taken; 200 000 channels with real addresses
// come to about 60 MB.
inline constexpr uint64_t kMaxCatalogueBytes = uint64_t{128} << 20;

// Fetches the catalogue for the session and stores it as "tvchannel.xml" in
// the program directory. The answer is streamed to a file beside it, which
// replaces the catalogue in one step only when the answer is complete, has
// status 200, is at most kMaxCatalogueBytes and is empty or a document the
// catalogue reader takes; otherwise the file of the earlier run stays. True
// when written. With `parsed`, a written document is left loaded there, so
// that the caller need not read the file again (an empty answer leaves it
// empty).
bool DownloadChannelList(const SessionState& session, const HttpGetFactory& http,
                         CXmlDocument* parsed = nullptr);

}  // namespace zeva
