/*
 * Runs the card binding exchange. It checks the inputs locally, sends bind.action through
 * CServiceRequest and turns the answer into a BindOutcome for the dialog to replay. Empty inputs
 * and the answer's markers become status lines or message boxes in order. Only <Result>1</Result>
 * sets bound.
 */
#include "client/bind_card_request.h"

#include "client/service_request.h"

namespace zeva {

BindOutcome RequestCardBinding(const SessionState& session, const HttpGetFactory& http,
                               TextView card_number, TextView card_password) {
  BindOutcome outcome;
  // The number is checked first, so when both are empty only the card prompt is added and nothing
  // is sent.
  if (card_number.empty()) {
    outcome.reactions.push_back({BindReaction::kStatus, kBindNoCardText});
    return outcome;
  }
  if (card_password.empty()) {
    outcome.reactions.push_back({BindReaction::kStatus, kBindNoPasswordText});
    return outcome;
  }
  try {
    const Text url = MakeServiceUrl(session.server_address,
                                    Format(u"bind.action?type=1&cardid=%s&cardpwd=%s&uuid=%s",
                                           card_number, card_password, session.session_id));
    CServiceRequest request(http);
    // A request that does not open gives no reactions and bound false: the dialog shows nothing
    // new and stays open.
    if (!request.Open(url)) return outcome;
    char buffer[1024];
    // A read of 0 bytes ends the loop. Each chunk is tested on its own, so several chunks can each
    // add a reaction. Once bound is set, a later chunk does not clear it.
    while (const size_t n = request.ReadChunk(buffer, sizeof buffer)) {
      const Text text = ChunkToText(buffer, n);
      // In each chunk only the first marker in this order counts.
      if (HasResult(text, u"<Result>1</Result>")) {
        outcome.bound = true;
      } else if (HasResult(text, u"<Result>-1</Result>")) {
        outcome.reactions.push_back({BindReaction::kMessage, kBindUnknownSessionText});
      } else if (HasResult(text, u"<Result>-4</Result>")) {
        outcome.reactions.push_back({BindReaction::kMessage, kBindNotLoggedInText});
      } else if (HasResult(text, u"<Result>-5</Result>")) {
        outcome.reactions.push_back({BindReaction::kStatus, kBindWrongCardText});
      } else if (HasResult(text, u"<Result>-6</Result>")) {
        outcome.reactions.push_back({BindReaction::kStatus, kBindSystemErrorText});
      }
    }
    request.Close();
  } catch (...) {
    // The dialog stays as it was, apart from what earlier chunks asked for.
  }
  return outcome;
}

}  // namespace zeva
