// The server list as the updater reads it: lines, blanks, separators, skipped
// lines and the line limit, decoded in code page 949.
#include "updater/server_list.h"

#include <gtest/gtest.h>

#include <string>

#include "base/codepage.h"

namespace zeva {
namespace {

// Checks ParseServerLine on single lines, ReadServerList on whole byte buffers, and CServerList as
// a store. In the cases below, a line gives a server when it has a '|' with non-blank text on both
// sides. ReadServerList applies that rule to each line, skips the lines that fail it, and keeps
// the servers in file order. The ServerListFile fixture sets the ANSI code page to CP949 so that
// Korean names survive the byte round trip.
struct LineCase {
  const char16_t* line;
  const char16_t* name;  // nullptr: no server
  const char16_t* url;
};

class ServerLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ServerLine, GivesOneServerOrNone) {
  const LineCase& c = GetParam();
  const auto item = ParseServerLine(c.line);
  if (!c.name) {
    EXPECT_FALSE(item) << Utf16ToUtf8(c.line);
    return;
  }
  ASSERT_TRUE(item) << Utf16ToUtf8(c.line);
  EXPECT_EQ(item->name, c.name);
  EXPECT_EQ(item->url, c.url);
}

// Blanks and tabs around each part are trimmed. Only the first '|' splits the line, so "A|B|D"
// keeps "B|D" as its URL.
INSTANTIATE_TEST_SUITE_P(
    Lines, ServerLine,
    ::testing::Values(LineCase{u"A|B", u"A", u"B"},
                      LineCase{u" \tA \t| \tB\t ", u"A", u"B"},
                      LineCase{u"A|B|D", u"A", u"B|D"},
                      LineCase{u"서버 1|http://x/m.xml", u"서버 1", u"http://x/m.xml"},
                      LineCase{u"|B", nullptr, nullptr},
                      LineCase{u"   |B", nullptr, nullptr},
                      LineCase{u"A|", nullptr, nullptr},
                      LineCase{u"A|   ", nullptr, nullptr},
                      LineCase{u"A B", nullptr, nullptr},
                      LineCase{u"", nullptr, nullptr},
                      LineCase{u"# comment line", nullptr, nullptr}));

class ServerListFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SetAnsiCodePage("CP949")); }
};

TEST_F(ServerListFile, ReadsEveryValidLineInOrderWithBothLineEnds) {
  const std::string bytes = TextToAnsi(u"; comment\r\n가 서버|http://a/m.xml\r\n\r\nno bar\n"
                                       u"B|http://b/m.xml\nB|http://b/m.xml",
                                       AnsiScope::kThread);
  const auto servers = ReadServerList(bytes);
  ASSERT_EQ(servers.size(), 3u);  // duplicates are kept, the last line needs no LF
  EXPECT_EQ(servers[0].name, u"가 서버");
  EXPECT_EQ(servers[0].url, u"http://a/m.xml");
  EXPECT_EQ(servers[1].name, u"B");
  EXPECT_EQ(servers[2].url, u"http://b/m.xml");
}

TEST_F(ServerListFile, SkipsALineLongerThanTheLimitWholeAndGoesOn) {
  // fits is 11 + (limit - 11) bytes, exactly the limit, while too_long is one byte more. The CRLF
  // after fits does not count toward the limit.
  const std::string fits = "A|http://a/" + std::string(kMaxServerLineBytes - 11, 'x');
  ASSERT_EQ(fits.size(), kMaxServerLineBytes);
  const std::string too_long = "L|http://l/" + std::string(kMaxServerLineBytes - 10, 'y');
  const std::string huge = "H|http://h/" + std::string(100000, 'z');
  const auto servers = ReadServerList(fits + "\r\n" + too_long + "\n" + huge + "\nB|http://b\n");
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_EQ(servers[0].name, u"A");
  // The URL is the whole line less its "A|" prefix.
  EXPECT_EQ(servers[0].url.size(), kMaxServerLineBytes - 2);
  EXPECT_EQ(servers[1].name, u"B");
}

TEST_F(ServerListFile, OnlySkippedLinesGiveNoServer) {
  EXPECT_TRUE(ReadServerList("|x\nA|\n\n   \r\n").empty());
  EXPECT_TRUE(ReadServerList("").empty());
}

// The address taken before the second Add still names item B afterwards, so adding does not move
// stored items; Destroy then leaves Count at zero.
TEST(ServerListStore, KeepsReadingOrderAndItemAddresses) {
  CServerList list;
  list.Add(u"B", u"http://b");
  std::vector<const CServerItem*> seen;
  list.ForEach([&](const CServerItem& item) { seen.push_back(&item); });
  list.Add(u"A", u"http://a");
  std::vector<Text> names;
  list.ForEach([&](const CServerItem& item) { names.push_back(item.name); });
  EXPECT_EQ(names, (std::vector<Text>{u"B", u"A"}));
  list.ForEach([&](const CServerItem& item) {
    if (item.name == u"B") {
      EXPECT_EQ(&item, seen[0]);
    }
  });
  list.Destroy();
  EXPECT_EQ(list.Count(), 0u);
}

}  // namespace
}  // namespace zeva
