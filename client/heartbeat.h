// The heartbeat that keeps the session alive: pulse.action every ten minutes.
#pragma once

#include <cstdint>

#include "base/http_get.h"
#include "client/session_state.h"

namespace zeva {

enum class HeartbeatResult {
  kAlive,      // a chunk said "<Result>1</Result>"
  kRejected,   // the server answered "<Result>-1</Result>" (unknown session)
  kNoMarker,   // the answer ended without either marker
  kNoAnswer,   // no response object, or a transport failure
};

// Sends server address + "/pulse.action?uuid=...&tmp=<tick count>". Reading
// stops at the first "<Result>1</Result>" chunk or at the second chunk that
// says "<Result>-1</Result>". The answer changes no state; the result only
// tells the caller (and tests) what the server said.
HeartbeatResult SendHeartbeat(const SessionState& session, const HttpGetFactory& http,
                              uint32_t tick_count);

}  // namespace zeva
