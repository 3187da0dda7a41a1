// CheckChannelAccess against scripted answers: the request it sends, the
// token of each marker, the chunk rules and the failures.
#include "client/channel_access.h"

#include <gtest/gtest.h>

#include "tests/native/scripted_http.h"

namespace zeva::testing {
namespace {

// Each request gets a scripted HTTP reply. The session supplies the server address and session id
// that CheckChannelAccess puts into the URL.
class ChannelAccessTest : public ::testing::Test {
 protected:
  ChannelAccessTest() {
    session_.server_address = u"http://svc:81/tv";
    session_.session_id = u"abc";
  }
  // Resets the script so the URL list and close count start from zero for each check, then checks
  // channel "105" at tick count 1000.
  Text Check(const std::string& body) {
    script_ = HttpScript{};
    script_.body = body;
    return CheckChannelAccess(session_, ScriptedFactory(&script_), u"105", 1000);
  }

  SessionState session_;
  HttpScript script_;
};

TEST_F(ChannelAccessTest, SendsIdSessionAndTickCount) {
  Check("<Result>1</Result>");
  // This call does not reset the script, so script_.urls holds both requests. 2147483648 is one
  // past the largest int32, so read as signed it wraps to -2147483648.
  CheckChannelAccess(session_, ScriptedFactory(&script_), u"a&b", 2147483648u);
  ASSERT_EQ(script_.urls.size(), 2u);
  EXPECT_EQ(script_.urls[0], u"http://svc:81/tv/tvcheck.action?id=105&uuid=abc&tmp=1000");
  EXPECT_EQ(script_.urls[1], u"http://svc:81/tv/tvcheck.action?id=a&b&uuid=abc&tmp=-2147483648")
      << "the id goes in as it is; the tick count as a signed number";
}

// 1 gives "cn" and -1 to -5 give "un1" to "un5". Any other value, a page without a marker, or an
// empty body gives an empty token. Each check closes the connection exactly once.
TEST_F(ChannelAccessTest, EachMarkerGivesItsToken) {
  struct Case {
    const char* body;
    const char16_t* token;
  } cases[] = {
      {"<Response><Result>1</Result></Response>", u"cn"},
      {"<Result>-1</Result>", u"un1"},
      {"<Result>-2</Result>", u"un2"},
      {"<Result>-3</Result>", u"un3"},
      {"<Result>-4</Result>", u"un4"},
      {"<Result>-5</Result>", u"un5"},
      {"<Result>-6</Result>", u""},
      {"<Result>0</Result>", u""},
      {"<html>404 not found</html>", u""},
      {"", u""},
      // Within one chunk the order of the tests decides, not the order in the text.
      {"<Result>-5</Result><Result>1</Result>", u"cn"},
      {"<Result>-4</Result><Result>-3</Result>", u"un3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Check(c.body), c.token) << c.body;
    EXPECT_EQ(script_.closes, 1) << c.body;
  }
}

TEST_F(ChannelAccessTest, LaterChunkWithAMarkerReplacesTheStatus) {
  // "<Result>1</Result>" is 18 characters, so 18 plus this fill is exactly 1024, which pushes what
  // follows into a second 1024-byte chunk. A chunk without a marker keeps the earlier status, as
  // in case 2. With 1024-9 blanks in case 3, the marker's first 9 characters end the first chunk,
  // so no chunk holds it whole.
  const std::string fill(1024 - 18, ' ');
  struct Case {
    const char* what;
    std::string body;
    const char16_t* token;
  } cases[] = {
      {"1 then -4", "<Result>1</Result>" + fill + "<Result>-4</Result>", u"un4"},
      {"-3 then a chunk without marker", "<Result>-3</Result>" + fill + std::string(500, 'x'),
       u"un3"},
      {"marker split by the chunk boundary", std::string(1024 - 9, ' ') + "<Result>1</Result>",
       u""},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.body), c.token) << c.what;
}

// When there is no usable answer the result is "0", which differs from the empty token of an
// unknown reply. That covers a request that does not open, one that throws while opening, and a
// connection that breaks after the body.
TEST_F(ChannelAccessTest, NoAnswerIsZero) {
  script_ = HttpScript{};
  script_.opens = false;
  EXPECT_EQ(CheckChannelAccess(session_, ScriptedFactory(&script_), u"105", 1), u"0");

  script_ = HttpScript{};
  script_.open_throws = true;
  EXPECT_EQ(CheckChannelAccess(session_, ScriptedFactory(&script_), u"105", 1), u"0");

  script_ = HttpScript{};
  script_.body = "<Result>1</Result>";
  script_.fails_after_body = true;
  EXPECT_EQ(CheckChannelAccess(session_, ScriptedFactory(&script_), u"105", 1), u"0")
      << "a broken connection is a failure even after a marker";
  // The connection is still closed exactly once when the read fails.
  EXPECT_EQ(script_.closes, 1);
}

}  // namespace
}  // namespace zeva::testing
