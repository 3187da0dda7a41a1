/*
 * Sends one pulse request for the session and sorts the answer, chunk by chunk, into alive,
 * rejected, no marker or no answer.
 */
#include "client/heartbeat.h"

#include "client/service_request.h"

namespace zeva {

HeartbeatResult SendHeartbeat(const SessionState& session, const HttpGetFactory& http,
                              uint32_t tick_count) {
  try {
    const Text url = MakeServiceUrl(
        session.server_address,
        Format(u"pulse.action?uuid=%s&tmp=%s", session.session_id, FormatTickCount(tick_count)));
    CServiceRequest request(http);
    if (!request.Open(url)) return HeartbeatResult::kNoAnswer;
    int rejections = 0;
    char buffer[1024];
    while (const size_t n = request.ReadChunk(buffer, sizeof buffer)) {
      const Text text = ChunkToText(buffer, n);
      if (HasResult(text, u"<Result>1</Result>")) return HeartbeatResult::kAlive;
      // Only a second rejecting chunk stops reading. After a single rejection, a later success
      // marker still returns kAlive, and any rejection seen gives kRejected at the end.
      if (HasResult(text, u"<Result>-1</Result>") && ++rejections == 2) break;
    }
    return rejections ? HeartbeatResult::kRejected : HeartbeatResult::kNoMarker;
  } catch (...) {
    return HeartbeatResult::kNoAnswer;
  }
}

}  // namespace zeva
