// Session authorization and the channel-list download against a scripted
// exchange: the chunk rules, the session fields, and which answers may
// replace the catalogue file.
#include "client/session_start.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "base/file.h"
#include "client/channel_catalogue.h"
#include "client/channel_catalogue_writer.h"
#include "client/config.h"
#include "client/text_cipher.h"
#include "client/xml_document.h"
#include "tests/native/scripted_http.h"
#include "tests/native/temp_dir.h"

namespace zeva::testing {
namespace {

// The acknowledgement is r in eight hex digits, then 0001, then r+1 in sixteen hex digits, all
// lower case. For example, r=9 gives 00000009, 0001 and 000000000000000a.
TEST(Acknowledgement, IsAlways28DigitsOfRThen0001ThenRPlusOne) {
  struct Case {
    uint32_t r;
    const char16_t* ack;
  } cases[] = {
      {0, u"0000000000010000000000000001"},
      {9, u"000000090001000000000000000a"},
      {254, u"000000fe000100000000000000ff"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeAcknowledgement(c.r), c.ack) << c.r;
}

// For these tick counts, from zero to the 32-bit maximum, r is at most 254, so r+1 in the
// acknowledgement stays within 255.
TEST(Acknowledgement, NumberStaysBelow255ForEveryTickCount) {
  std::set<uint32_t> seen;
  for (uint32_t tick : {0u, 1u, 1000u, 2147483648u, 4294967295u}) {
    const uint32_t r = AcknowledgementNumber(tick);
    EXPECT_LE(r, 254u) << tick;
    seen.insert(r);
  }
  // Five ticks giving at least two distinct values shows that r is not a constant.
  EXPECT_GT(seen.size(), 1u) << "the value follows the tick count";
}

class SessionStartTest : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary folder whose config.ini holds an enciphered server address
  // and the channel-list action. AuthorizeSession reads the address back deciphered, as the first
  // session test checks.
  void SetUp() override {
    session_.program_directory = dir_.text();
    WriteConfigValue(dir_.text(), kConfigSection, u"ServerUrl", EncipherText(u"http://svc:81/tv"),
                     kConfigFile);
    WriteConfigValue(dir_.text(), kConfigSection, u"TvProgram", u"program.action?type=3",
                     kConfigFile);
  }
  // "-" marks a missing catalogue, so a test can tell no file apart from an empty one.
  std::string Catalogue() { return ReadFileBytes(dir_.text() + u"\\tvchannel.xml").value_or("-"); }
  void PutEarlierCatalogue() {
    ASSERT_TRUE(WriteFileAtomic(dir_.text() + u"\\tvchannel.xml", "earlier"));
  }
  // Nothing but config.ini and the catalogue: no temporary file left over.
  std::set<std::string> Files() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  TempDir dir_;
  SessionState session_;
  HttpScript script_;
};

TEST_F(SessionStartTest, AuthorizationUrlAndSessionFields) {
  script_.body = "<Response><Uuid>abc</Uuid><Result>1</Result></Response>";
  // The tick 1000 is passed to AcknowledgementNumber, so the expected URL is built with the same
  // two helpers rather than written as a literal.
  EXPECT_EQ(AuthorizeSession(session_, ScriptedFactory(&script_), 1000), 1);
  EXPECT_EQ(session_.server_address, u"http://svc:81/tv");
  EXPECT_EQ(session_.session_id, u"abc");
  ASSERT_EQ(script_.urls.size(), 1u);
  EXPECT_EQ(script_.urls[0], u"http://svc:81/tv/auth.action?um=&pwd=&type=3&ack=" +
                                 MakeAcknowledgement(AcknowledgementNumber(1000)));
  // There is one close per authorization, after the answer has been read.
  EXPECT_EQ(script_.closes, 1);

  session_.user_name = u"demo";
  AuthorizeSession(session_, ScriptedFactory(&script_), 1000);
  EXPECT_EQ(script_.urls[1].find(u"/auth.action?um=demo&pwd=&type=3&ack="), 16u);
}

TEST_F(SessionStartTest, AnswersChunkByChunk) {
  const std::string uuid = "<Uuid>first</Uuid>";
  const std::string one = "<Result>1</Result>";
  // Chunks are 1024 bytes and each is judged alone. In the first case the result marker begins
  // exactly at byte 1024. In the second it begins at 1015 and straddles the boundary, so it is
  // never seen whole, yet the identifier from chunk one is still kept. Results 2 and 3 return 0.
  // Result 2 stops the reading before the later result 1, and an identifier sent with it is still
  // stored.
  struct Case {
    const char* what;
    std::string body;
    int result;
    const char16_t* session_id;  // "earlier" when the answer gives none
  } cases[] = {
      {"identifier in chunk 1, result in chunk 2",
       uuid + std::string(1024 - uuid.size(), ' ') + one, 1, u"first"},
      {"result 1 split by the chunk boundary",
       uuid + std::string(1024 - uuid.size() - 9, ' ') + one, 0, u"first"},
      {"result 2 with an identifier", "<Uuid>refused</Uuid><Result>2</Result>", 0, u"refused"},
      {"result 3", "<Result>3</Result>", 0, u"earlier"},
      {"result 2 ends the reading", "<Result>2</Result>" + std::string(1100, ' ') + one, 0,
       u"earlier"},
      {"no marker", "<html>not found</html>", 0, u"earlier"},
      {"empty", "", 0, u"earlier"},
      {"the last identifier wins",
       uuid + std::string(1024 - uuid.size(), ' ') + "<Uuid>second</Uuid>" + one, 1, u"second"},
  };
  for (const Case& c : cases) {
    // The identifier is reset before each case, so "earlier" shows which answers leave the session
    // identifier alone.
    session_.session_id = u"earlier";
    // A fresh script clears the recorded URLs and the close count left by the previous case.
    script_ = HttpScript{};
    script_.body = c.body;
    EXPECT_EQ(AuthorizeSession(session_, ScriptedFactory(&script_), 7), c.result) << c.what;
    EXPECT_EQ(session_.session_id, c.session_id) << c.what;
    EXPECT_EQ(script_.closes, 1) << c.what;
  }
}

TEST_F(SessionStartTest, AuthorizationFailuresKeepWhatWasLearnt) {
  session_.session_id = u"earlier";
  script_.opens = false;
  // With no response object the result is 0, but the server address read from config.ini is
  // already in the session.
  EXPECT_EQ(AuthorizeSession(session_, ScriptedFactory(&script_), 7), 0);
  EXPECT_EQ(session_.server_address, u"http://svc:81/tv");

  script_ = HttpScript{};
  script_.open_throws = true;
  // A throw from Open is caught inside AuthorizeSession and turned into 0 instead of reaching the
  // caller.
  EXPECT_EQ(AuthorizeSession(session_, ScriptedFactory(&script_), 7), 0);

  script_ = HttpScript{};
  script_.body = "<Uuid>new</Uuid>";
  script_.fails_after_body = true;
  // The identifier read before the connection broke stays in the session even though the call as a
  // whole fails.
  EXPECT_EQ(AuthorizeSession(session_, ScriptedFactory(&script_), 7), 0);
  EXPECT_EQ(session_.session_id, u"new");
  EXPECT_EQ(script_.closes, 1) << "closed when the error unwinds";
}

TEST_F(SessionStartTest, AuthorizationWithoutServerUrlHasNoAddress) {
  // Without config.ini there is no ServerUrl, and the stale address is replaced by an empty one
  // rather than kept.
  std::filesystem::remove(dir_.path() / "config.ini");
  session_.server_address = u"stale";
  script_.opens = false;
  EXPECT_EQ(AuthorizeSession(session_, ScriptedFactory(&script_), 7), 0);
  EXPECT_EQ(session_.server_address, u"");
}

TEST_F(SessionStartTest, CatalogueIsStoredByteForByte) {
  session_.session_id = u"abc";
  // A document whose text holds every byte value XML text may hold.
  std::string body = "<tv><groups><group name=\"한글\">\t\r\n";
  // i % 219 runs from 32 to 250. Together with the Korean name and the tab, CR and LF, the stored
  // file must match the body byte for byte. The characters '<' and '&' become spaces so the
  // document still parses.
  for (int i = 0; i < 3000; ++i) {
    const char c = char(32 + i % 219);
    body += c == '<' || c == '&' ? ' ' : c;
  }
  body += "</group></groups></tv>";
  script_.body = body;
  EXPECT_TRUE(DownloadChannelList(session_, ScriptedFactory(&script_)));
  EXPECT_EQ(Catalogue(), body);
  ASSERT_EQ(script_.urls.size(), 1u);
  // The URL is the server address, then the configured TvProgram action, then ack made of the
  // session identifier followed by 00000001, then lang=3.
  EXPECT_EQ(script_.urls[0], u"http://svc:81/tv/program.action?type=3&ack=abc00000001&lang=3");
  EXPECT_EQ(Files(), (std::set<std::string>{"config.ini", "tvchannel.xml"}));
}

TEST_F(SessionStartTest, TheCheckedDocumentIsTheStoredCatalogue) {
  session_.session_id = u"abc";
  std::vector<CatalogueGroup> groups = {
      {u"뉴스",
       {{u"101", u"한빛 뉴스", u"0", u"http://127.0.0.1/101.mjpg"},
        {u"102", u"한빛 뉴스 플러스", u"1", u"http://127.0.0.1/102.mjpg"}}},
      {u"빈 그룹", {}},
      {u"영화", {{u"201", u"명작 & 고전", u"0", u"http://127.0.0.1/201.mjpg"}}}};
  // WriteChannelCatalogue produces the document the server would send, with an ampersand in one
  // name and an empty group, so escaping and empty lists are both exercised.
  script_.body = WriteChannelCatalogue(groups);
  CXmlDocument parsed;
  // Passing a document makes DownloadChannelList return what it parsed, so the in-memory reading
  // can be compared with a fresh load of the stored file.
  ASSERT_TRUE(DownloadChannelList(session_, ScriptedFactory(&script_), &parsed));
  ChannelGroupList from_download, from_file;
  ChannelEntryList download_channels, file_channels;
  ReadChannelCatalogue(parsed, from_download, download_channels);
  LoadChannelCatalogue(session_.program_directory + u"\\tvchannel.xml", from_file, file_channels);
  // All three groups come back, the empty one included.
  ASSERT_EQ(from_download.size(), 3u);
  ASSERT_EQ(from_download.size(), from_file.size());
  for (size_t i = 0; i < from_file.size(); ++i) {
    EXPECT_EQ(from_download[i]->name, from_file[i]->name);
    EXPECT_EQ(from_download[i]->id, from_file[i]->id);
  }
  // There are three channels in all across the two non-empty groups.
  ASSERT_EQ(download_channels.size(), 3u);
  ASSERT_EQ(download_channels.size(), file_channels.size());
  for (size_t i = 0; i < file_channels.size(); ++i) {
    EXPECT_EQ(download_channels[i]->name, file_channels[i]->name);
    EXPECT_EQ(download_channels[i]->vip, file_channels[i]->vip);
    EXPECT_EQ(download_channels[i]->group_id, file_channels[i]->group_id);
    EXPECT_EQ(download_channels[i]->stream_address, file_channels[i]->stream_address);
  }
  EXPECT_EQ(download_channels[2]->stream_address, u"http://127.0.0.1/201.mjpg");
}

TEST_F(SessionStartTest, ZeroByteDropsTheRestOfItsChunkOnly) {
  // Chunks of 1023 bytes from the first byte of the answer, however the
  // answer arrives.
  std::string body = "<x>" + std::string(5000 - 7, 'a') + "</x>";
  // Chunks of 1023 bytes are each cut at their first zero byte. Chunk one keeps bytes 0 to 99 and
  // chunk two keeps 1023 to 2044. Chunk three, starting at 2046, begins with a zero and yields
  // nothing. Chunk four, from 3069, keeps bytes up to 3099. The last chunk, from 4092 to byte
  // 4999, has no zero and is stored whole.
  body[100] = '\0';
  body[1023] = 'B';   // first byte of the second chunk
  body[2045] = '\0';  // last byte of the second chunk
  body[2046] = '\0';  // first byte of the third chunk, which is dropped whole
  body[3069] = 'C';   // first byte of the fourth chunk
  body[3100] = '\0';
  body[3200] = '\0';  // a second zero in the same chunk changes nothing
  const std::string stored = body.substr(0, 100) + body.substr(1023, 2045 - 1023) +
                             body.substr(3069, 3100 - 3069) + body.substr(4092);
  // Reads of one byte, of sizes not matching the chunk, and of the whole body at once must all
  // give the same stored bytes.
  for (const size_t max_read :
       {size_t(1), size_t(700), size_t(1023), size_t(1024), size_t(3000), SIZE_MAX}) {
    script_.body = body;
    script_.max_read = max_read;
    EXPECT_TRUE(DownloadChannelList(session_, ScriptedFactory(&script_))) << max_read;
    EXPECT_EQ(Catalogue(), stored) << "reads of at most " << max_read;
  }
}

// An exchange that ends early without an error, as a connection closed
// before the announced length.
class ShortBodyHttp : public ScriptedHttp {
 public:
  using ScriptedHttp::ScriptedHttp;
  // Only the announced length changes. Read still ends where the script's body ends, far short of
  // 5000.
  int64_t ContentLength() const override { return 5000; }
};

TEST_F(SessionStartTest, OnlyACompleteAnswerWithStatus200ReplacesTheCatalogue) {
  struct Case {
    const char* what;
    int status;
    bool fails_after_body;
    bool short_body;
    bool opens;
  } cases[] = {
      {"404 page", 404, false, false, true},
      {"500 page", 500, false, false, true},
      {"connection broken", 200, true, false, true},
      {"shorter than announced", 200, false, true, true},
      {"no response object", 200, false, false, false},
      {"no document", 200, false, false, true},
  };
  // The "no document" case has nothing else wrong, so its body is a truncated document and fails
  // only when parsed. Every other case carries a well-formed empty catalogue and fails for its own
  // fault alone.
  for (const Case& c : cases) {
    // Each case starts from the earlier catalogue, so the checks below prove that the failed
    // download left it in place.
    PutEarlierCatalogue();
    script_ = HttpScript{};
    // A catalogue the reader would take, but for the case's fault.
    script_.body = c.status == 200 && !c.fails_after_body && !c.short_body && c.opens
                       ? "<tv><groups><group name=\"cut here"
                       : "<tv><groups/></tv>";
    script_.status = c.status;
    script_.fails_after_body = c.fails_after_body;
    script_.opens = c.opens;
    HttpGetFactory factory = ScriptedFactory(&script_);
    if (c.short_body) {
      // The factory is replaced by one that makes ShortBodyHttp on the same script, so status and
      // body still come from the case.
      factory = [this] { return std::make_unique<ShortBodyHttp>(&script_); };
    }
    EXPECT_FALSE(DownloadChannelList(session_, factory)) << c.what;
    EXPECT_EQ(Catalogue(), "earlier") << c.what;
    EXPECT_EQ(Files(), (std::set<std::string>{"config.ini", "tvchannel.xml"})) << c.what;
  }
}

// An answer that never ends, announced with no length.
class EndlessHttp : public ScriptedHttp {
 public:
  using ScriptedHttp::ScriptedHttp;
  // Each call fills the whole requested size and never returns zero. Only the first read starts
  // with "<x>", so the answer begins like a document.
  size_t Read(char* buffer, size_t n) override {
    std::memset(buffer, 'a', n);
    if (first_) std::memcpy(buffer, "<x>", 3);
    first_ = false;
    read_ += n;
    return n;
  }
  int64_t ContentLength() const override { return -1; }
  // The byte count is kept across instances, and static so the test can read it after the request
  // object is gone.
  static inline uint64_t read_ = 0;

 private:
  bool first_ = true;
};

TEST_F(SessionStartTest, AnAnswerOverTheCapIsRefusedAndLeavesNoFileBehind) {
  PutEarlierCatalogue();
  HttpGetFactory factory = [this] { return std::make_unique<EndlessHttp>(&script_); };
  EXPECT_FALSE(DownloadChannelList(session_, factory));
  EXPECT_EQ(Catalogue(), "earlier");
  EXPECT_EQ(Files(), (std::set<std::string>{"config.ini", "tvchannel.xml"}));
  EXPECT_GT(EndlessHttp::read_, kMaxCatalogueBytes);
  // Reading must stop after the total first passes kMaxCatalogueBytes. With every read here
  // returning its full requested size, the overshoot is at most that one read.
  EXPECT_LE(EndlessHttp::read_, kMaxCatalogueBytes + 64 * 1024);  // within a read of the cap
}

// Unlike the truncated document above, an empty body with status 200 is accepted and stored as an
// empty catalogue file.
TEST_F(SessionStartTest, EmptyAnswerEmptiesTheCatalogue) {
  PutEarlierCatalogue();
  script_.body = "";
  EXPECT_TRUE(DownloadChannelList(session_, ScriptedFactory(&script_)));
  EXPECT_EQ(Catalogue(), "");
}

}  // namespace
}  // namespace zeva::testing
