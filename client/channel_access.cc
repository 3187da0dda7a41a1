/*
 * Asks the service whether a session may watch a channel and maps the answer to a short status
 * token. The answer is read in chunks, and each chunk is searched against kMarkers in table order.
 * The last chunk that holds any marker sets the token. A failure to open, or any exception, gives
 * kAccessNoAnswer.
 */
#include "client/channel_access.h"

#include "client/service_request.h"

namespace zeva {
namespace {

struct MarkerToken {
  const char16_t* marker;
  const char16_t* token;
};

// Tested in this order on each chunk; the first one found sets the status.
constexpr MarkerToken kMarkers[] = {
    {u"<Result>1</Result>", kAccessGranted},
    {u"<Result>-1</Result>", kAccessUnknownSession},
    {u"<Result>-2</Result>", kAccessUnknownChannel},
    {u"<Result>-3</Result>", kAccessNeedsLogin},
    {u"<Result>-4</Result>", kAccessNeedsCard},
    {u"<Result>-5</Result>", kAccessNotInPackage},
};

}  // namespace

Text CheckChannelAccess(const SessionState& session, const HttpGetFactory& http,
                        TextView channel_id, uint32_t tick_count) {
  try {
    const Text url = MakeServiceUrl(session.server_address,
                                    Format(u"tvcheck.action?id=%s&uuid=%s&tmp=%s", channel_id,
                                           session.session_id, FormatTickCount(tick_count)));
    CServiceRequest request(http);
    // A failed open is told apart from an answer without markers: the first gives "0", the second
    // the empty token.
    if (!request.Open(url)) return kAccessNoAnswer;
    Text status;
    char buffer[1024];
    while (const size_t n = request.ReadChunk(buffer, sizeof buffer)) {
      const Text text = ChunkToText(buffer, n);
      for (const MarkerToken& m : kMarkers) {
        if (HasResult(text, m.marker)) {
          // A later chunk with a marker overwrites this token; a chunk without one leaves it.
          status = m.token;
          break;
        }
      }
    }
    request.Close();
    return status;
  } catch (...) {
    // An exception after some chunks were read drops the status they had set.
    return kAccessNoAnswer;
  }
}

}  // namespace zeva
