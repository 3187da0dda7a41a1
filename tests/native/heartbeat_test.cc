// The heartbeat request and how its answer is read.
#include <gtest/gtest.h>

#include "client/heartbeat.h"
#include "scripted_http.h"

namespace zeva {
namespace {

using testing::HttpScript;
using testing::ScriptedFactory;

// A session with a fixed server address and id; the heartbeat path is appended to the address,
// which ends in /tv.
SessionState Session() {
  SessionState session;
  session.server_address = u"http://127.0.0.1:9/tv";
  session.session_id = u"abc";
  return session;
}

TEST(Heartbeat, UrlCarriesSessionAndSignedTickCount) {
  HttpScript script;
  script.body = "<Result>1</Result>";
  EXPECT_EQ(SendHeartbeat(Session(), ScriptedFactory(&script), 1234), HeartbeatResult::kAlive);
  // 0x80000000 shows the tick count is sent as a signed 32-bit value, appearing as -2147483648.
  EXPECT_EQ(SendHeartbeat(Session(), ScriptedFactory(&script), 0x80000000u),
            HeartbeatResult::kAlive);
  ASSERT_EQ(script.urls.size(), 2u);
  EXPECT_EQ(script.urls[0], u"http://127.0.0.1:9/tv/pulse.action?uuid=abc&tmp=1234");
  EXPECT_EQ(script.urls[1], u"http://127.0.0.1:9/tv/pulse.action?uuid=abc&tmp=-2147483648");
  // Each heartbeat closes its connection once.
  EXPECT_EQ(script.closes, 2);
}

HttpScript Answer(std::string body, int status = 200) {
  HttpScript script;
  script.body = std::move(body);
  script.status = status;
  return script;
}

// Sets the three failure flags as given; with fails_after_body the body is a cut-off marker, so
// only a partial answer arrives.
HttpScript Failing(bool opens, bool open_throws, bool fails_after_body) {
  HttpScript script;
  script.opens = opens;
  script.open_throws = open_throws;
  script.fails_after_body = fails_after_body;
  if (fails_after_body) script.body = "<Res";
  return script;
}

TEST(Heartbeat, AnswersAndFailures) {
  // Each 19-byte marker plus pad.substr(19), 1005 spaces, fills exactly one 1024-byte chunk;
  // pad.substr(9) is 1015 spaces, so the 18-byte marker after it runs from 1015 to 1033, across
  // the boundary.
  const std::string pad(1024, ' ');
  struct Case {
    const char* what;
    HttpScript script;
    HeartbeatResult result;
  } cases[] = {
      {"alive", Answer("<Result>1</Result>"), HeartbeatResult::kAlive},
      {"rejected once", Answer("<Result>-1</Result>"), HeartbeatResult::kRejected},
      // Two chunks with -1: the second ends the reading; the 1 after it is never read.
      {"rejected twice",
       Answer("<Result>-1</Result>" + pad.substr(19) + "<Result>-1</Result>" + pad.substr(19) +
              "<Result>1</Result>"),
       HeartbeatResult::kRejected},
      // One -1 chunk does not end it: a later 1 still counts.
      {"rejected then alive",
       Answer("<Result>-1</Result>" + pad.substr(19) + "<Result>1</Result>"),
       HeartbeatResult::kAlive},
      // A marker split by the chunk boundary is not seen.
      {"split marker", Answer(pad.substr(9) + "<Result>1</Result>"), HeartbeatResult::kNoMarker},
      {"error page", Answer("not found", 404), HeartbeatResult::kNoMarker},
      {"no response", Failing(false, false, false), HeartbeatResult::kNoAnswer},
      {"refused", Failing(true, true, false), HeartbeatResult::kNoAnswer},
      {"broken", Failing(true, false, true), HeartbeatResult::kNoAnswer},
  };
  for (Case& c : cases) {
    EXPECT_EQ(SendHeartbeat(Session(), ScriptedFactory(&c.script), 1), c.result) << c.what;
    // Only when the open went through must the connection be closed, and exactly once.
    if (c.script.opens && !c.script.open_throws) {
      EXPECT_EQ(c.script.closes, 1) << c.what;
    }
  }
}

TEST(Heartbeat, ChangesNoSessionState) {
  HttpScript script;
  // An answer naming another session and rejecting this one must still leave the caller's state as
  // it was.
  script.body = "<Uuid>other</Uuid><Result>-1</Result>";
  const SessionState before = Session();
  SessionState session = before;
  SendHeartbeat(session, ScriptedFactory(&script), 1);
  EXPECT_EQ(session.session_id, before.session_id);
  EXPECT_EQ(session.server_address, before.server_address);
}

}  // namespace
}  // namespace zeva
