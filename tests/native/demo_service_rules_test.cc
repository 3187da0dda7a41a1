// The service's rules for the client's actions, over real HTTP.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "tests/native/demo_service_fixture.h"
#include "tools/demo-service/rules.h"

namespace zeva::testing {
namespace {

using DemoServiceRulesTest = DemoServiceTest;

// A well-formed ack is 28 lowercase hex digits: 8 for r, then "0001", then 16 for r + 1, with r
// from 0 to 254; e.g. r = 254 gives "000000fe", "0001", "00000000000000ff".
TEST(AckForm, OnlyTheClientsStructureIsWellFormed) {
  struct Case {
    const char* ack;
    bool ok;
  } cases[] = {
      {"0000000000010000000000000001", true},     // r = 0
      {"000000fe00010000000000000000ff", false},  // 30 digits
      {"000000fe000100000000000000ff", true},     // r = 254
      {"000000ff00010000000000000100", false},    // r = 255 is out of range
      {"0000000700010000000000000009", false},    // r + 1 wrong
      {"0000000700020000000000000008", false},    // middle not 0001
      {"0000000A0001000000000000000B", false},    // upper case
      {"000000070001000000000000008", false},     // 27 digits
      {"0000000x0001000000000000000y", false},   {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(zeva::demo::IsWellFormedAck(c.ack), c.ok) << c.ack;
}

// Authorization answers Result 1 with a 32-character Uuid that the heartbeat accepts, and each
// call opens a different session.
TEST_F(DemoServiceRulesTest, AuthorizationOpensASessionTheServiceKnows) {
  const std::string body = Body("/tv/auth.action?um=&pwd=&type=3&ack=" + std::string(kAck));
  EXPECT_NE(body.find("<Result>1</Result>"), std::string::npos) << body;
  const std::string uuid = Authorize();
  ASSERT_EQ(uuid.size(), 32u);
  EXPECT_EQ(ResultOf(Body("/tv/pulse.action?uuid=" + uuid + "&tmp=1")), "1");
  EXPECT_NE(Authorize(), uuid) << "every authorization opens a session of its own";
}

TEST_F(DemoServiceRulesTest, AuthorizationRefusals) {
  // A malformed acknowledgement gives 2 and opens nothing.
  std::string body = Body("/tv/auth.action?um=&pwd=&type=3&ack=0000000700010000000000000009");
  EXPECT_EQ(ResultOf(body), "2");
  EXPECT_EQ(body.find("<Uuid>"), std::string::npos);
  // The same well-formed ack with type=1 instead of type=3 is refused with 3.
  body = Body("/tv/auth.action?um=&pwd=&type=1&ack=" + std::string(kAck));
  EXPECT_EQ(ResultOf(body), "3");
}

// Wrong password, unknown user and empty credentials all give -4; an unknown session gives -1 even
// with valid credentials.
TEST_F(DemoServiceRulesTest, Login) {
  const std::string uuid = Authorize();
  struct Case {
    std::string query;
    std::string result;
  } cases[] = {
      {"um=demo&pwd=wrong&uuid=" + uuid, "-4"},
      {"um=nobody&pwd=demo1234&uuid=" + uuid, "-4"},
      {"um=&pwd=&uuid=" + uuid, "-4"},
      // Unknown session: neither of the client's markers (1, -4).
      {"um=demo&pwd=demo1234&uuid=ffffffffffffffffffffffffffffffff", "-1"},
      {"um=demo&pwd=demo1234&uuid=" + uuid, "1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResultOf(Body("/tv/login.action?" + c.query)), c.result) << c.query;
  }
  // The account is now the session's: a paid channel asks for a card, not a login.
  EXPECT_EQ(ResultOf(Body("/tv/tvcheck.action?id=202&uuid=" + uuid + "&tmp=5")), "-4");
}

TEST_F(DemoServiceRulesTest, PasswordWithAmpersandIsCutThere) {
  // The client inserts values unescaped: the server sees "demo" as the
  // password and "1234" as a further argument.
  const std::string uuid = Authorize();
  // Cut at the ampersand, the password reads as "demo", which is wrong, so the login gets -4 like
  // any other bad password.
  EXPECT_EQ(ResultOf(Body("/tv/login.action?um=demo&pwd=demo&1234&uuid=" + uuid)), "-4");
}

// Binding answers: -1 for an unknown session, -4 for a session with no login, -5 for a wrong card
// password or an unknown card, -6 for a card held by another account, and 1 on success, including
// when the same card is bound again to the same account.
TEST_F(DemoServiceRulesTest, CardBinding) {
  const std::string anonymous = Authorize();
  const std::string uuid = Authorize();
  LogIn(uuid, "demo", "demo1234");
  struct Case {
    std::string session;
    const char* card;
    const char* password;
    const char* result;
  } cases[] = {
      {"ffffffffffffffffffffffffffffffff", "1000000001", "1111", "-1"},
      {anonymous, "1000000001", "1111", "-4"},
      {uuid, "1000000001", "0000", "-5"},  // wrong password
      {uuid, "9999999999", "1111", "-5"},  // no such card
      {uuid, "3000000003", "3333", "-6"},  // bound to another account
      {uuid, "1000000001", "1111", "1"},
      {uuid, "1000000001", "1111", "1"},  // binding again to the same account
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResultOf(Body(std::string("/tv/bind.action?type=1&cardid=") + c.card +
                            "&cardpwd=" + c.password + "&uuid=" + c.session)),
              c.result)
        << c.card << " " << c.password;
  }
  // A card once bound is nobody else's.
  const std::string other = Authorize();
  // The card bound to demo above is now refused to viewer with -6.
  LogIn(other, "viewer", "viewer1234");
  EXPECT_EQ(ResultOf(Body("/tv/bind.action?type=1&cardid=1000000001&cardpwd=1111&uuid=" + other)),
            "-6");
}

// Channel check answers: -1 unknown session, -2 unknown channel, -3 paid channel without a login,
// -4 logged in but no card, -5 the held package lacks the channel, 1 allowed; a free channel such
// as 101 is open to an anonymous session.
TEST_F(DemoServiceRulesTest, ChannelAccess) {
  const std::string anonymous = Authorize();
  const std::string no_card = Authorize();
  LogIn(no_card, "demo", "demo1234");
  const std::string basic = Authorize();  // viewer holds the basic package
  LogIn(basic, "viewer", "viewer1234");
  struct Case {
    std::string session;
    const char* channel;
    const char* result;
  } cases[] = {
      {"ffffffffffffffffffffffffffffffff", "101", "-1"},
      {anonymous, "999", "-2"},
      {anonymous, "101", "1"},  // free channels need no login
      {anonymous, "202", "-3"},
      {no_card, "202", "-4"},
      {basic, "203", "-5"},  // paid, but not in the basic package
      {basic, "202", "1"},
      {basic, "101", "1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResultOf(Body(std::string("/tv/tvcheck.action?id=") + c.channel +
                            "&uuid=" + c.session + "&tmp=-12")),
              c.result)
        << c.channel << " for " << c.session;
  }
}

// Without a card, 203 gives -4; card 1000000001 brings a package without 203 (-5), and card
// 2000000002 adds one that has it, so packages bound to one account add up.
TEST_F(DemoServiceRulesTest, BindingAPackageOpensItsChannels) {
  const std::string uuid = Authorize();
  LogIn(uuid, "demo", "demo1234");
  EXPECT_EQ(ResultOf(Body("/tv/tvcheck.action?id=203&uuid=" + uuid + "&tmp=1")), "-4");
  EXPECT_EQ(ResultOf(Body("/tv/bind.action?type=1&cardid=1000000001&cardpwd=1111&uuid=" + uuid)),
            "1");
  EXPECT_EQ(ResultOf(Body("/tv/tvcheck.action?id=203&uuid=" + uuid + "&tmp=2")), "-5");
  EXPECT_EQ(ResultOf(Body("/tv/bind.action?type=1&cardid=2000000002&cardpwd=2222&uuid=" + uuid)),
            "1");
  EXPECT_EQ(ResultOf(Body("/tv/tvcheck.action?id=203&uuid=" + uuid + "&tmp=3")), "1");
}

// A known session answers 1 whatever tmp holds, even -5; an unknown or missing uuid gives -1.
TEST_F(DemoServiceRulesTest, Heartbeat) {
  EXPECT_EQ(ResultOf(Body("/tv/pulse.action?uuid=" + Authorize() + "&tmp=-5")), "1");
  EXPECT_EQ(ResultOf(Body("/tv/pulse.action?uuid=unknown&tmp=1")), "-1");
  EXPECT_EQ(ResultOf(Body("/tv/pulse.action?tmp=1")), "-1");
  // The seed's ready-made sessions.
  EXPECT_EQ(ResultOf(Body("/tv/pulse.action?uuid=00000000000000000000000000000001&tmp=1")), "1");
}

// The acknowledgement must start within the first 1024 bytes. Each report's raw query string is
// stored in order in usage_report, and a request without arguments stores an empty one.
TEST_F(DemoServiceRulesTest, UsageReportIsAcknowledgedAndRecorded) {
  const std::string body = Body("/tv/statics.action?type=3&client=ZEVA");
  EXPECT_LT(body.find("<Result>1</Result>"), 1024u) << "the client reads only its first 1024 bytes";
  Body("/tv/statics.action");

  // The service's state lives in demo.sqlite in its data folder; it is opened here read-only while
  // the service keeps running.
  sqlite3* db = nullptr;
  ASSERT_EQ(
      sqlite3_open_v2((data_.path() / "demo.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
      SQLITE_OK);
  sqlite3_stmt* query = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(db, "SELECT query FROM usage_report ORDER BY id", -1, &query, nullptr),
      SQLITE_OK);
  std::vector<std::string> reports;
  while (sqlite3_step(query) == SQLITE_ROW) {
    reports.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
  EXPECT_EQ(reports, (std::vector<std::string>{"type=3&client=ZEVA", ""}));
}

TEST_F(DemoServiceRulesTest, VersionFitsTheClientsOneChunkOf32Bytes) {
  EXPECT_EQ(Body("/tv/version.action"), "<Version>1.5.0.2</Version>");
  auto res = Get("/control/version?announce=1.5.0.3");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  const std::string body = Body("/tv/version.action");
  EXPECT_EQ(body, "<Version>1.5.0.3</Version>");
  EXPECT_LE(body.size(), 32u);
}

TEST_F(DemoServiceRulesTest, AnnouncedVersionGivenAtStart) {
  // The fixture's service is replaced by one on the same data folder, with announced_version as
  // the version answered from the start.
  StopService();
  zeva::demo::ServiceOptions options;
  options.announced_version = "2.0.0.0";
  StartService(options);
  EXPECT_EQ(Body("/tv/version.action"), "<Version>2.0.0.0</Version>");
}

TEST_F(DemoServiceRulesTest, WebPages) {
  for (const char* page : {"/web/home.html", "/web/feedback.html", "/web/site.html"}) {
    auto res = Get(page);
    ASSERT_TRUE(res) << page;
    EXPECT_EQ(res->status, 200) << page;
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=UTF-8");
    EXPECT_NE(res->body.find("<html"), std::string::npos);
  }
  EXPECT_EQ(Status("/web/nothing.html"), 404);
  // The home page links each channel to its stream in the form of its group.
  const std::string home = Body("/web/home.html");
  // Each link uses the stream form of its channel's group: 101 as .mjpg, 710 as .m3u8, 880 as .ts.
  for (const char* link :
       {"href=\"/live/101.mjpg\"", "href=\"/live/710.m3u8\"", "href=\"/live/880.ts\""}) {
    EXPECT_NE(home.find(link), std::string::npos) << link;
  }
}

// The session, the card binding and the announced version all survive a stop and start on the same
// data folder.
TEST_F(DemoServiceRulesTest, StateIsKeptAcrossARestart) {
  const std::string uuid = Authorize();
  LogIn(uuid, "demo", "demo1234");
  ASSERT_EQ(ResultOf(Body("/tv/bind.action?type=1&cardid=1000000001&cardpwd=1111&uuid=" + uuid)),
            "1");
  ASSERT_EQ(Status("/control/version?announce=1.6.0.0"), 200);
  StopService();
  StartService();
  EXPECT_EQ(ResultOf(Body("/tv/pulse.action?uuid=" + uuid + "&tmp=1")), "1");
  EXPECT_EQ(ResultOf(Body("/tv/tvcheck.action?id=202&uuid=" + uuid + "&tmp=1")), "1");
  EXPECT_EQ(Body("/tv/version.action"), "<Version>1.6.0.0</Version>");
}

// /control/reset drops sessions, so the old uuid gives -1, and drops bindings, so card 1000000001
// can then be bound by viewer, where before it gave -6.
TEST_F(DemoServiceRulesTest, ResetForgetsSessionsAndBindings) {
  const std::string uuid = Authorize();
  LogIn(uuid, "demo", "demo1234");
  ASSERT_EQ(ResultOf(Body("/tv/bind.action?type=1&cardid=1000000001&cardpwd=1111&uuid=" + uuid)),
            "1");
  ASSERT_EQ(Status("/control/reset"), 200);
  EXPECT_EQ(ResultOf(Body("/tv/pulse.action?uuid=" + uuid + "&tmp=1")), "-1");
  const std::string again = Authorize();
  LogIn(again, "viewer", "viewer1234");
  EXPECT_EQ(ResultOf(Body("/tv/bind.action?type=1&cardid=1000000001&cardpwd=1111&uuid=" + again)),
            "1");
}

}  // namespace
}  // namespace zeva::testing
