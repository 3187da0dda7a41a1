/*
 * Runs the WinInet HTTP GET against a `LocalHttpServer` that the fixture fills with routes and
 * starts before each test. The tests cover a plain body with its recorded agent and target, a body
 * longer than one read buffer, a 404 page, a connection cut mid-body, URLs that cannot be opened,
 * and a body decoded in the ANSI code page through `CServiceRequest`.
 */
#include "framework/inet.h"

#include <gtest/gtest.h>

#include "client/service_request.h"
#include "tests/win/local_http_server.h"

namespace zeva {
namespace {

using zeva::testing::HttpAnswer;
using zeva::testing::LocalHttpServer;

class WinInet : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Route("/tv/auth.action", {200, "<Uuid>abc</Uuid><Result>1</Result>", "text/xml"});
    server_.Route("/korean", {200, "\xC7\xD1\xB1\xDB <Result>1</Result>"});
    std::string big;
    // 3000 bytes take three 1024-byte reads in `ReadAll`; the repeating alphabet lets the last
    // byte check its position (2999 % 26 = 9, so 'j').
    for (int i = 0; i < 3000; ++i) big.push_back(char('a' + i % 26));
    server_.Route("/big", {200, big, "application/xml"});
    // Announces a Content-Length of 5000 but sends only 100 body bytes, then closes.
    server_.Route("/drop", {200, std::string(5000, 'x'), "text/plain", 5000, 100});
    server_.Start();
  }

  static std::string ReadAll(HttpGet& http) {
    std::string body;
    char buffer[1024];
    // Reads until `Read` returns zero, appending each chunk by its count, since the buffer is not
    // terminated.
    for (size_t n; (n = http.Read(buffer, sizeof buffer)) != 0;) body.append(buffer, n);
    return body;
  }
  Text Url(const char* path) const { return Text(FromWin(server_.Url(path))); }

  LocalHttpServer server_;
};

TEST_F(WinInet, GetsTheBodyWithTheProgramsNameAsAgent) {
  WinInetHttpGet http(u"ZEVA");
  ASSERT_TRUE(http.Open(Url("/tv/auth.action?um=&pwd=&type=3&ack=12")));
  EXPECT_EQ(http.Status(), 200);
  EXPECT_EQ(ReadAll(http), "<Uuid>abc</Uuid><Result>1</Result>");
  http.Close();
  EXPECT_EQ(server_.Last().agent, "ZEVA");
  EXPECT_EQ(server_.Last().target, "/tv/auth.action?um=&pwd=&type=3&ack=12");
}

TEST_F(WinInet, BodyOfAnyLengthArrivesWhole) {
  WinInetHttpGet http(u"ZEVA");
  ASSERT_TRUE(http.Open(Url("/big")));
  EXPECT_EQ(http.ContentLength(), 3000);
  const std::string body = ReadAll(http);
  ASSERT_EQ(body.size(), 3000u);
  EXPECT_EQ(body[2999], char('a' + 2999 % 26));
}

TEST_F(WinInet, ErrorPageIsReadWithItsStatus) {
  WinInetHttpGet http(u"ZEVA");
  ASSERT_TRUE(http.Open(Url("/no-such-page")));
  EXPECT_EQ(http.Status(), 404);
  EXPECT_EQ(ReadAll(http).find("<Result>"), std::string::npos);
}

TEST_F(WinInet, BrokenConnectionIsSeenAsAShortBodyOrAnError) {
  WinInetHttpGet http(u"ZEVA");
  ASSERT_TRUE(http.Open(Url("/drop")));
  EXPECT_EQ(http.ContentLength(), 5000);
  size_t got = 0;
  bool failed = false;
  try {
    got = ReadAll(http).size();
  } catch (const HttpError&) {
    failed = true;
  }
  // The cut shows either as an `HttpError` thrown from `Read` or as a body shorter than the 5000
  // announced.
  EXPECT_TRUE(failed || got < 5000u) << got;
}

TEST_F(WinInet, UnclassifiableUrlGivesNoResponseAndRefusalThrows) {
  WinInetHttpGet http(u"ZEVA");
  EXPECT_FALSE(http.Open(u"no-scheme-at-all"));
  EXPECT_FALSE(http.Open(u""));
  // A port nobody listens on any more: the connection is refused.
  LocalHttpServer closed;
  // Starting and then stopping the server leaves a loopback port with no listener, so this `Open`
  // throws instead of returning false.
  closed.Start();
  const Text url = Text(FromWin(closed.Url("/x")));
  closed.Stop();
  EXPECT_THROW(http.Open(url), HttpError);
}

TEST_F(WinInet, ServiceRequestReadsKoreanChunksInTheAnsiCodePage) {
  CServiceRequest request([] { return std::make_unique<WinInetHttpGet>(u"ZEVA"); });
  ASSERT_TRUE(request.Open(Url("/korean")));
  char buffer[1024];
  const size_t n = request.ReadChunk(buffer, sizeof buffer);
  const Text text = ChunkToText(buffer, n);
  EXPECT_EQ(text, u"한글 <Result>1</Result>");
  EXPECT_TRUE(HasResult(text, u"<Result>1</Result>"));
}

}  // namespace
}  // namespace zeva
