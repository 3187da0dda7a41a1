/*
 * Tests the request helpers that the client builds its service calls from. These are opening a
 * request through an HttpGet factory, reading it in fixed chunks, converting each chunk to text
 * and searching that text for an exact marker, along with URL composition, tag extraction and
 * tick-count formatting. FindsMarker strings the reading steps together the way the request
 * routines do, with a ScriptedHttp behind the factory. Each test sets the body, status and
 * failures, then checks the result and what the script recorded, such as the close count.
 */
#include "client/service_request.h"

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "tests/native/scripted_http.h"

namespace zeva {
namespace {

using zeva::testing::HttpScript;
using zeva::testing::ScriptedFactory;

// The common reading pattern of the request routines: chunks of `chunk`
// bytes, the marker tested on each chunk's text alone.
bool FindsMarker(HttpScript& script, size_t chunk, TextView marker) {
  // The request works on the HttpGet the factory makes. The close counts in the tests below show
  // it is closed exactly once, both when opening fails and when an exception unwinds.
  CServiceRequest request(ScriptedFactory(&script));
  if (!request.Open(u"http://127.0.0.1/tv/x")) return false;
  std::vector<char> buffer(chunk);
  // A zero-byte read ends the loop. The script returns zero once its body is used up, unless
  // fails_after_body makes that read throw instead.
  for (size_t n; (n = request.ReadChunk(buffer.data(), chunk)) != 0;) {
    if (HasResult(ChunkToText(buffer.data(), n), marker)) return true;
  }
  return false;
}

TEST(ServiceRequest, MarkerIsFoundOnlyInsideOneChunk) {
  const std::string marker = "<Result>1</Result>";
  // The marker is 18 bytes and chunks are 1024 bytes. At 1006 it ends on byte 1023 and is found.
  // At 1007 or 1023 it straddles the boundary and is missed. At 1024 it starts the second chunk.
  // At 2043 it straddles the second boundary.
  struct Case {
    size_t marker_at;
    bool found;
  } cases[] = {{0, true}, {1024 - marker.size(), true}, {1024 - marker.size() + 1, false},
               {1023, false}, {1024, true}, {2048 - 5, false}};
  for (const auto& c : cases) {
    HttpScript script;
    // The 100 trailing spaces keep the marker away from the end of the body, so only the chunk
    // boundary decides the outcome.
    script.body = std::string(c.marker_at, ' ') + marker + std::string(100, ' ');
    EXPECT_EQ(FindsMarker(script, 1024, u"<Result>1</Result>"), c.found) << "at " << c.marker_at;
  }
}

TEST(ServiceRequest, CloseHappensOnceEvenWhenAnErrorUnwinds) {
  HttpScript script;
  script.body = "abc";
  script.fails_after_body = true;
  EXPECT_THROW(FindsMarker(script, 1024, u"<Result>1</Result>"), HttpError);
  EXPECT_EQ(script.closes, 1);

  HttpScript unopened;
  unopened.opens = false;
  // Open returning false gives false rather than a throw, and the close still happens.
  EXPECT_FALSE(FindsMarker(unopened, 1024, u"x"));
  EXPECT_EQ(unopened.closes, 1);  // the session is closed even without a response
}

TEST(ServiceRequest, ErrorPageCarriesNoMarker) {
  HttpScript script;
  script.status = 404;
  script.body = "<html><body>404 Not Found</body></html>";
  EXPECT_FALSE(FindsMarker(script, 1024, u"<Result>1</Result>"));
}

// The action is appended after a slash exactly as given, so spaces and ampersands reach the URL
// unescaped.
TEST(ServiceRequest, UrlIsComposedWithoutEscaping) {
  EXPECT_EQ(MakeServiceUrl(u"http://h/tv", u"login.action?um=a b&pwd=p&q"),
            u"http://h/tv/login.action?um=a b&pwd=p&q");
}

TEST(ServiceRequest, ChunkTextComesFromTheAnsiCodePageAndEndsAtAZeroByte) {
  ASSERT_TRUE(SetAnsiCodePage("CP949"));
  const char chunk[] = "\xC7\xD1\xB1\xDB<Result>1</Result>";
  // With no zero byte in it, the whole length n is converted through the code page set above.
  EXPECT_EQ(ChunkToText(chunk, sizeof chunk - 1), u"한글<Result>1</Result>");
  const char cut[] = {'a', 'b', '\0', 'c', 'd'};
  // Conversion stops at the first zero byte, so "cd" is dropped even though n covers all five
  // bytes.
  EXPECT_EQ(ChunkToText(cut, sizeof cut), u"ab");
}

TEST(ServiceRequest, MarkersCompareExactly) {
  EXPECT_TRUE(HasResult(u"x<Result>-4</Result>y", u"<Result>-4</Result>"));
  // The comparison is case-sensitive, and a minus sign before the digit breaks the match.
  EXPECT_FALSE(HasResult(u"<result>1</result>", u"<Result>1</Result>"));
  EXPECT_FALSE(HasResult(u"<Result>-1</Result>", u"<Result>1</Result>"));
}

struct TagCase {
  const char16_t* text;
  bool has_value;
  const char16_t* value;
};

class TagValue : public ::testing::TestWithParam<TagCase> {};

TEST_P(TagValue, TakesTheTextBetweenTheFirstTags) {
  const auto& c = GetParam();
  auto v = ExtractTagValue(c.text, u"<Uuid>", u"</Uuid>");
  ASSERT_EQ(v.has_value(), c.has_value);
  if (v) {
    EXPECT_EQ(*v, c.value);
  }
}

// As these cases fix it, an end tag placed before the start tag gives an empty value rather than
// none. A second start tag inside the value is dropped, which gives "ab". A missing tag on either
// side, or a different tag, gives no value.
INSTANTIATE_TEST_SUITE_P(
    Cases, TagValue,
    ::testing::Values(TagCase{u"<a><Uuid>abc</Uuid></a>", true, u"abc"},
                      TagCase{u"<Uuid></Uuid>", true, u""},
                      TagCase{u"</Uuid>x<Uuid>abc", true, u""},
                      TagCase{u"<Uuid>abc", false, u""}, TagCase{u"abc</Uuid>", false, u""},
                      TagCase{u"<Uuid>a<Uuid>b</Uuid><Uuid>c</Uuid>", true, u"ab"},
                      TagCase{u"<Version>1.5.0.3</Version>", false, u""}));

TEST(ServiceRequest, TickCountIsSentAsASignedNumber) {
  EXPECT_EQ(FormatTickCount(0), u"0");
  EXPECT_EQ(FormatTickCount(2147483647u), u"2147483647");
  // Values at or above 2^31 come out negative, as a signed 32-bit number would read them:
  // 2147483648 gives -2147483648 and 4294967295 gives -1.
  EXPECT_EQ(FormatTickCount(2147483648u), u"-2147483648");
  EXPECT_EQ(FormatTickCount(4294967295u), u"-1");
}

}  // namespace
}  // namespace zeva
