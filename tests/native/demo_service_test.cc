// The service's catalogue, update files, live channels and test control, and
// the program itself, over real HTTP.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/codepage.h"
#include "base/file.h"
#include "client/channel_catalogue.h"
#include "tests/native/demo_service_fixture.h"
#include "updater/manifest_signature.h"

namespace zeva::testing {
namespace {

// Drives a running demo service over HTTP through the fixture's helpers (Authorize, Get, Post,
// Body, Status) and checks what the client code makes of its answers. The catalogue tests save the
// program.action reply to a file and load it with the client's own catalogue reader. The update
// tests start the service over a temporary updates folder, and the live tests decode single JPEG
// frames and a multipart stream. The control tests queue scripted answers and read them back
// through ordinary routes. The program tests fork and exec the built binary, talk to it through
// pipes, files and a lock, and reap it with WaitForExit so a hung child cannot stall the run.
class DemoServiceCatalogueTest : public DemoServiceTest {
 protected:
  // The catalogue a new session downloads, read as the client reads it.
  void ReadCatalogue(ChannelGroupList& groups, ChannelEntryList& channels) {
    // A fresh authorized session is needed, because an unknown ack gets 403 (see
    // UnknownSessionGetsNoCatalogue).
    const std::string uuid = Authorize();
    // The ack is the session id followed by a fixed eight-digit suffix.
    auto res = Get("/tv/program.action?type=3&ack=" + uuid + "00000001&lang=3");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    TempDir dir;
    // The catalogue reader takes a file path, so the body goes through a temporary folder; Text
    // paths are joined with a backslash, as the file helpers accept.
    const Text path = dir.text() + u"\\tvchannel.xml";
    ASSERT_TRUE(WriteFileAtomic(path, res->body));
    std::string xml_error;
    // Decrypts with the built-in cipher key and fills both lists; any parse problem is left in
    // xml_error, which must stay empty.
    LoadChannelCatalogue(path, groups, channels, BuiltInCipherKey(), &xml_error);
    EXPECT_EQ(xml_error, "");
  }
};
using DemoServiceLiveTest = DemoServiceTest;
using DemoServiceControlTest = DemoServiceTest;

TEST_F(DemoServiceCatalogueTest, ClientReadsTheSeededChannels) {
  ChannelGroupList groups;
  ChannelEntryList channels;
  ReadCatalogue(groups, channels);
  // The test-card groups, then the live channels' groups after them.
  ASSERT_EQ(groups.size(), 8u);
  EXPECT_EQ(groups[0]->name, u"뉴스");
  EXPECT_EQ(groups[6]->name, u"라이브 HLS");
  EXPECT_EQ(groups[7]->name, u"라이브 TS");
  // 38 channels in all; index 29 is channel 605, in the group with id 5.
  ASSERT_EQ(channels.size(), 38u);
  EXPECT_EQ(channels[0]->id, u"101");
  EXPECT_EQ(channels[0]->name, u"한빛 뉴스");
  EXPECT_EQ(channels[29]->id, u"605");
  EXPECT_EQ(channels[29]->group_id, 5);
  // Each stream is the service's own live channel, in the form of its group.
  const std::map<int32_t, std::u16string> form = {{6, u".m3u8"}, {7, u".ts"}};
  // For each ending, the number of channels with vip "0" (free) and of all the others (paid).
  std::map<std::u16string, std::pair<int, int>> free_and_paid;  // by address ending
  int long_names = 0;
  std::set<Text> ids;
  for (const auto& channel : channels) {
    const auto it = form.find(channel->group_id);
    const std::u16string ending = it == form.end() ? u".mjpg" : it->second;
    // The binding holds references, so the increment below updates the map entry in place;
    // operator[] makes a zero pair the first time an ending is seen.
    auto& [free, paid] = free_and_paid[ending];
    (channel->vip == u"0" ? free : paid)++;
    // Names longer than 18 UTF-16 units are counted, so the seed must hold at least one such name.
    if (channel->name.size() > 18) ++long_names;
    // A duplicate id would leave fewer than 38 entries in the set.
    ids.insert(channel->id);
    // The base URL, /live/, the id and the form's ending; for example channel 101 in a test-card
    // group gives <url>/live/101.mjpg.
    EXPECT_EQ(channel->stream_address,
              Utf8ToUtf16(service_->url()) + u"/live/" + channel->id + ending);
  }
  // Each form must have both free and paid channels, and exactly three forms must appear.
  for (const auto& [ending, counts] : free_and_paid) {
    EXPECT_GT(counts.first, 0) << "free " << Utf16ToUtf8(ending);
    EXPECT_GT(counts.second, 0) << "paid " << Utf16ToUtf8(ending);
  }
  EXPECT_EQ(free_and_paid.size(), 3u);
  EXPECT_GT(long_names, 0);
  EXPECT_EQ(ids.size(), 38u);
  // The TS group's channels come last.
  EXPECT_EQ(channels.back()->group_id, 7);
}

// A --data folder kept from a program whose seed had no live channels (as
// "make demo" keeps it) is seeded anew rather than failing every catalogue.
TEST_F(DemoServiceCatalogueTest, DatabaseOfAnOlderSeedIsSeededAnew) {
  // The fixture's service is stopped so its database file can be replaced before the next start
  // opens it.
  StopService();
  const auto file = data_.path() / "demo.sqlite";
  // Removes the seeded database so the tables built below are all the restarted service finds.
  std::filesystem::remove(file);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // Builds the tables with one old group and one old channel, a layout with no live channels.
  EXPECT_EQ(sqlite3_exec(db,
                         "CREATE TABLE channel_group (id INTEGER PRIMARY KEY, name TEXT);"
                         "CREATE TABLE channel (id TEXT PRIMARY KEY, group_id INTEGER,"
                         " position INTEGER, name TEXT, vip INTEGER, colour TEXT);"
                         "INSERT INTO channel_group VALUES (1, 'old');"
                         "INSERT INTO channel VALUES ('1', 1, 1, 'old', 0, '#000000');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  // On start the service must seed anew, giving the same eight groups and 38 channels as a fresh
  // database.
  StartService();

  ChannelGroupList groups;
  ChannelEntryList channels;
  ReadCatalogue(groups, channels);
  EXPECT_EQ(groups.size(), 8u);
  EXPECT_EQ(channels.size(), 38u);
}

TEST_F(DemoServiceCatalogueTest, UnknownSessionGetsNoCatalogue) {
  // A session nobody authorized, the suffix without an id, and an empty ack all get 403.
  for (const std::string ack : {"ffffffffffffffffffffffffffffffff00000001", "00000001", ""}) {
    EXPECT_EQ(Status("/tv/program.action?type=3&ack=" + ack + "&lang=3"), 403) << ack;
  }
}

class DemoServiceUpdatesTest : public DemoServiceTest {
 protected:
  // Fills the updates folder before the service starts, and plants outside.txt beside the data
  // folder so the climbing paths below have a real file to reach.
  void SetUp() override {
    std::filesystem::create_directories(updates_.path() / "files" / "skin");
    // Five bytes with a zero inside, so the served body must be byte-exact and not cut at the
    // zero.
    std::ofstream(updates_.path() / "files" / "skin" / "a.bmp", std::ios::binary)
        << std::string("BM\0\x01\x02", 5);
    std::ofstream(data_.path().parent_path() / "outside.txt") << "secret";
    zeva::demo::ServiceOptions options;
    options.updates_dir = updates_.path();
    StartService(options);
  }
  // Root of the tree served under /updates.
  TempDir updates_;
};

TEST_F(DemoServiceUpdatesTest, ServesFilesBelowItsRootOnly) {
  EXPECT_EQ(Body("/updates/files/skin/a.bmp"), std::string("BM\0\x01\x02", 5));
  // A missing file, a folder, and three ways of climbing out of the root (plain .., .. after a
  // subfolder, and percent-encoded ..) all answer 404.
  for (const char* target :
       {"/updates/files/missing.bmp", "/updates/files/skin", "/updates/../outside.txt",
        "/updates/files/../../outside.txt", "/updates/%2e%2e/outside.txt"}) {
    EXPECT_EQ(Status(target), 404) << target;
  }
}

TEST_F(DemoServiceUpdatesTest, OffersItselfAsUpdateServerUntilTheFolderHasAList) {
  // The updater reads the list in the ANSI code page (949 for our users).
  const std::string list = Body("/updates/serverlist.txt");
  // With no serverlist.txt in the folder, the service makes a one-line list naming itself and its
  // manifest URL, ending in CRLF.
  EXPECT_EQ(AnsiToText(list),
            Utf8ToUtf16("ZEVA 데모 서버|" + service_->url() + "/updates/manifest.xml\r\n"));
  // Once the folder holds its own list, that file is served byte for byte instead.
  std::ofstream(updates_.path() / "serverlist.txt") << "A|http://a/manifest.xml\n";
  EXPECT_EQ(Body("/updates/serverlist.txt"), "A|http://a/manifest.xml\n");
}

// The updater built with the default setting takes what the demo service
// signs: the demo key's two halves belong together.
TEST_F(DemoServiceUpdatesTest, SignsWhatItServesWithTheDemoKeyUnlessASignatureIsThere) {
  const std::string manifest = "<m><File><FileName>a.bmp</FileName></File></m>";
  std::ofstream(updates_.path() / "manifest.xml", std::ios::binary) << manifest;
  // No .sig lies beside the manifest, so the 64-byte signature is made on request from the
  // manifest's bytes.
  const std::string made = Body("/updates/manifest.xml.sig");
  ASSERT_EQ(made.size(), 64u);
  EXPECT_TRUE(VerifyManifestSignature(manifest, made, BuiltInUpdateKey()));
  // One extra byte in the manifest must fail the check.
  EXPECT_FALSE(VerifyManifestSignature(manifest + " ", made, BuiltInUpdateKey()));

  // A scripted answer's signature is made from the body last served for it.
  ASSERT_EQ(Post("/control/script?action=scripted.xml", "<scripted/>")->status, 200);
  // Fetching the scripted body first gives its .sig a served body to sign.
  EXPECT_EQ(Body("/rel/scripted.xml"), "<scripted/>");
  EXPECT_TRUE(
      VerifyManifestSignature("<scripted/>", Body("/rel/scripted.xml.sig"), BuiltInUpdateKey()));

  // A signature file of the folder is served as it stands, wrong or not.
  std::ofstream(updates_.path() / "manifest.xml.sig", std::ios::binary) << "not a signature";
  EXPECT_EQ(Body("/updates/manifest.xml.sig"), "not a signature");
  // With neither missing.xml nor its .sig in the folder, the answer is 404.
  EXPECT_EQ(Status("/updates/missing.xml.sig"), 404);
}

// A decoded picture as packed RGB rows; width and height stay 0 and rgb stays empty when the
// header cannot be read.
struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // Three bytes per pixel, width pixels per row, with no bounds check; (20, 150) on a 640-wide
  // frame is byte (150 * 640 + 20) * 3 = 288060.
  uint8_t* At(int x, int y) { return &rgb[(size_t(y) * width + x) * 3]; }
};

// On a bad header the result has zero size; on a failed decode rgb is emptied but width and height
// are kept, which is why the tests check rgb.empty() as well.
Decoded DecodeJpeg(const std::string& jpeg) {
  Decoded out;
  tjhandle handle = tjInitDecompress();
  int subsampling, colourspace;
  const auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
  if (tjDecompressHeader3(handle, data, jpeg.size(), &out.width, &out.height, &subsampling,
                          &colourspace) == 0) {
    out.rgb.resize(size_t(out.width) * out.height * 3);
    // Pitch 0 makes TurboJPEG use width times three bytes per row.
    if (tjDecompress2(handle, data, jpeg.size(), out.rgb.data(), out.width, 0, out.height, TJPF_RGB,
                      0) != 0) {
      out.rgb.clear();
    }
  }
  // The handle is destroyed on every path, success or not.
  tjDestroy(handle);
  return out;
}

TEST_F(DemoServiceLiveTest, FrameIsATestCardInTheChannelsColour) {
  struct Case {
    const char* id;
    uint8_t r, g, b;  // the seed's colour of the channel
  } cases[] = {{"101", 0x1f, 0x4e, 0x9c}, {"304", 0x68, 0x9f, 0x38}};
  for (const Case& c : cases) {
    auto res = Get(std::string("/live/") + c.id + ".jpg");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
    Decoded frame = DecodeJpeg(res->body);
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 360);
    ASSERT_FALSE(frame.rgb.empty());
    // Background beside the digits.
    const uint8_t* p = frame.At(20, 150);
    // Within 12 of the seed colour on each channel, leaving room for JPEG loss.
    EXPECT_NEAR(p[0], c.r, 12) << c.id;
    EXPECT_NEAR(p[1], c.g, 12) << c.id;
    EXPECT_NEAR(p[2], c.b, 12) << c.id;
    // The id's digits are white strokes in the middle of the card.
    int white = 0;
    // Scans row 150 across the middle half (x 160 to 479) and counts near-white pixels; more than
    // 30 means digits were drawn.
    for (int x = 160; x < 480; ++x) {
      const uint8_t* q = frame.At(x, 150);
      if (q[0] > 200 && q[1] > 200 && q[2] > 200) ++white;
    }
    EXPECT_GT(white, 30) << c.id;
  }
  // An id with no channel has no frame.
  EXPECT_EQ(Status("/live/999.jpg"), 404);
}

TEST_F(DemoServiceLiveTest, StreamIsEndlessMultipartJpeg) {
  // A plain httplib client, so the content receiver can stop the endless body.
  httplib::Client client("127.0.0.1", service_->port());
  std::string received;
  std::string content_type;
  // Reads until five whole frames have come, then hangs up.
  auto res = client.Get(
      "/live/201.mjpg",
      [&](const httplib::Response& response) {
        content_type = response.get_header_value("Content-Type");
        return true;
      },
      [&](const char* data, size_t length) {
        received.append(data, length);
        // Recounts boundaries over all bytes so far on every chunk; the sixth boundary means five
        // whole frames lie before it, and returning false cancels the transfer.
        size_t parts = 0;
        for (size_t at = received.find("--zevaframe\r\n"); at != std::string::npos;
             at = received.find("--zevaframe\r\n", at + 1)) {
          ++parts;
        }
        return parts < 6;
      });
  // Cancelled is the expected end, since the stream never finishes by itself.
  EXPECT_EQ(res.error(), httplib::Error::Canceled);
  EXPECT_EQ(content_type, "multipart/x-mixed-replace; boundary=zevaframe");
  // Two parts apart in time are different pictures (clock, bar).
  std::vector<std::string> frames;
  // Takes each part's Content-Length (the header name is 16 characters), skips past the blank line
  // after it and cuts that many bytes; at most five parts are kept.
  for (size_t at = received.find("Content-Length: "); at != std::string::npos && frames.size() < 5;
       at = received.find("Content-Length: ", at + 1)) {
    const size_t length = std::stoul(received.substr(at + 16));
    const size_t start = received.find("\r\n\r\n", at) + 4;
    // A part cut short by the cancel would fail here.
    ASSERT_LE(start + length, received.size());
    frames.push_back(received.substr(start, length));
    EXPECT_EQ(DecodeJpeg(frames.back()).width, 640);
  }
  ASSERT_EQ(frames.size(), 5u);
  EXPECT_NE(frames.front(), frames.back());
}

TEST_F(DemoServiceControlTest, ScriptedAnswersAreUsedInOrderThenTheRulesAgain) {
  // Two answers queued for pulse.action: the first with status 200 by default, the second with
  // 500.
  ASSERT_EQ(Post("/control/script?action=pulse.action", "first")->status, 200);
  ASSERT_EQ(Post("/control/script?action=pulse.action&status=500", "second")->status, 200);
  auto res = Get("/tv/pulse.action?uuid=x&tmp=1");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "first");
  res = Get("/tv/pulse.action?uuid=x&tmp=2");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  EXPECT_EQ(res->body, "second");
  // With the queue used up, the service's own rule answers again, and the unknown session x gives
  // -1.
  EXPECT_EQ(ResultOf(Body("/tv/pulse.action?uuid=x&tmp=3")), "-1");
}

TEST_F(DemoServiceControlTest, ScriptByQueryForGetOnlyClients) {
  // A body with a zero byte in it, as %00.
  ASSERT_EQ(Status("/control/script?action=program.action&times=2&body=ab%00cd"), 200);
  EXPECT_EQ(Body("/tv/program.action?type=3&ack=x"), std::string("ab\0cd", 5));
  // The second use, under another path that ends in program.action.
  EXPECT_EQ(Body("/updates/x/program.action"), std::string("ab\0cd", 5))
      << "a script names the last segment of any path";
  // With both uses spent, the normal rule refuses the unknown ack with 403.
  EXPECT_EQ(Status("/tv/program.action?type=3&ack=x"), 403);
}

TEST_F(DemoServiceControlTest, PaddedMarkerStraddlesByte1024) {
  const std::string marker = "<Result>1</Result>";
  // Without pad_at, padding is put in so the marker starts before byte 1024 and ends after it,
  // across the end of the first 1024-byte chunk.
  ASSERT_EQ(Post("/control/script?action=auth.action&pad_marker=%3CResult%3E1%3C%2FResult%3E",
                 "<Uuid>abc</Uuid>" + marker)
                ->status,
            200);
  const std::string body = Body("/tv/auth.action?ack=1");
  const size_t at = body.find(marker);
  ASSERT_NE(at, std::string::npos);
  EXPECT_LT(at, 1024u);
  EXPECT_GT(at + marker.size(), 1024u);
  // The padding goes after the prefix, which stays at byte 0.
  EXPECT_EQ(body.find("<Uuid>abc</Uuid>"), 0u);
  // Placed wholly into the second chunk.
  ASSERT_EQ(Post("/control/script?action=auth.action&pad_marker=%3CResult%3E1%3C%2FResult%3E"
                 "&pad_at=1024",
                 "<Uuid>abc</Uuid>" + marker)
                ->status,
            200);
  EXPECT_EQ(Body("/tv/auth.action?ack=1").find(marker), 1024u);
  // A marker that is not in the body cannot be placed.
  EXPECT_EQ(Post("/control/script?action=auth.action&pad_marker=nothing", marker)->status, 400);
}

TEST_F(DemoServiceControlTest, DroppedConnectionDeliversOnlyTheFirstBytes) {
  const std::string body(3000, 'x');
  // drop_after=1500 ends the connection after 1500 of the 3000 bytes.
  ASSERT_EQ(Post("/control/script?action=program.action&drop_after=1500", body)->status, 200);
  httplib::Client client("127.0.0.1", service_->port());
  std::string received;
  auto res = client.Get("/tv/program.action", [&](const char* data, size_t length) {
    received.append(data, length);
    return true;
  });
  // A failed result together with exactly the first 1500 bytes shows the cut came at the set
  // point.
  EXPECT_FALSE(res) << "the client sees a broken transfer";
  EXPECT_EQ(received, body.substr(0, 1500));
}

TEST_F(DemoServiceControlTest, PacedBodyArrivesWholeInSlices) {
  std::string body(5000, 'p');
  // A different last byte, so a lost tail would show.
  body[4999] = 'q';
  // rate=20000 paces the body; 5000 bytes must reach the receiver in at least five calls.
  ASSERT_EQ(Post("/control/script?action=big.bin&rate=20000", body)->status, 200);
  httplib::Client client("127.0.0.1", service_->port());
  std::string received;
  int pieces = 0;
  auto res = client.Get("/rel/big.bin", [&](const char* data, size_t length) {
    received.append(data, length);
    ++pieces;
    return true;
  });
  ASSERT_TRUE(res);
  EXPECT_EQ(received, body);
  EXPECT_GE(pieces, 5) << "a thousand bytes per slice";
}

TEST_F(DemoServiceControlTest, DelayHoldsTheAnswerBack) {
  ASSERT_EQ(Status("/control/script?action=pulse.action&delay_ms=300&body=late"), 200);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Body("/tv/pulse.action"), "late");
  // Measured on the steady clock, so a change of wall-clock time cannot upset it.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

TEST_F(DemoServiceControlTest, BadScriptsAreRefused) {
  // No action, an action with a slash, a status of 42, and /control/version all answer 400.
  for (const char* target : {"/control/script", "/control/script?action=a/b",
                             "/control/script?action=x&status=42", "/control/version"}) {
    EXPECT_EQ(Status(target), 400) << target;
  }
}

TEST_F(DemoServiceControlTest, RequestLogHasOneJsonLinePerRequest) {
  // The query is logged as sent, still percent-encoded.
  Body("/tv/pulse.action?uuid=a%20b&tmp=-7");
  Body("/web/home.html");
  Body("/control/log");  // control requests are not logged
  const std::string log = Body("/control/log");
  std::vector<std::string> lines;
  // Splits on newlines; a last line with no newline after it would not be counted.
  for (size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(log.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 2u) << log;
  EXPECT_NE(lines[0].find("\"path\":\"/tv/pulse.action\",\"query\":\"uuid=a%20b&tmp=-7\""),
            std::string::npos)
      << lines[0];
  // Each line opens with a time field whose value begins "20".
  EXPECT_EQ(lines[0].rfind("{\"time\":\"20", 0), 0u) << lines[0];
  EXPECT_NE(lines[1].find("\"path\":\"/web/home.html\",\"query\":\"\""), std::string::npos);
  // reset empties the log.
  ASSERT_EQ(Status("/control/reset"), 200);
  EXPECT_EQ(Body("/control/log"), "");
}

TEST_F(DemoServiceControlTest, AnswersOnlyWithItsToken) {
  const std::string& token = service_->control_token();
  // The token is 32 characters long and is also written to control-token in the data folder.
  ASSERT_EQ(token.size(), 32u);
  std::string written;
  std::ifstream(data_.path() / "control-token") >> written;
  EXPECT_EQ(written, token);
  httplib::Client client("127.0.0.1", service_->port());
  struct Case {
    std::string target;
    httplib::Headers headers;
    int status;
  };
  // No token, a wrong token of the right length, an empty query token and a wrong header all get
  // 403; the right token in the X-Control-Token header gets 200.
  const Case cases[] = {
      {"/control/script?action=pulse.action&body=forged", {}, 403},
      {"/control/script?action=pulse.action&body=forged&token=" + std::string(32, '0'), {}, 403},
      {"/control/shutdown?token=", {}, 403},
      {"/control/shutdown", {{"X-Control-Token", "wrong"}}, 403},
      {"/control/log", {{"X-Control-Token", token}}, 200},
  };
  for (const Case& c : cases) {
    auto res = client.Get(c.target.c_str(), c.headers);
    ASSERT_TRUE(res) << c.target;
    EXPECT_EQ(res->status, c.status) << c.target;
    // Each case is tried with GET and with POST, and both must give the same status.
    auto posted = client.Post(c.target.c_str(), c.headers, "", "text/plain");
    ASSERT_TRUE(posted) << c.target;
    EXPECT_EQ(posted->status, c.status) << c.target;
  }
  // Nothing forged was queued, and the service runs on.
  EXPECT_EQ(Body("/tv/pulse.action?uuid=x&tmp=1").find("forged"), std::string::npos);
  // The refused shutdown requests left the stop flag unset.
  EXPECT_FALSE(service_->StopRequested());
}

// The exit status of the child, or -1 after killing it when it has not
// ended within the time: a service that does not stop must not hang the test.
int WaitForExit(pid_t pid, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  // Polls without blocking every 20 ms; waitpid returns 0 while the child is still running.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      // SIGKILL, then a blocking wait to reap the child.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A child ended by a signal also gives -1, the same as a timeout.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program: first line, requests, a clean stop on SIGTERM and SIGINT.
TEST(DemoServiceProgram, ListensOnAFreePortAndStopsOnSignals) {
  // Once per signal, each time with a fresh data folder.
  for (const int sig : {SIGTERM, SIGINT}) {
    TempDir data;
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child's stdout goes into the pipe so its first line can be read here.
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      // --port 0 lets the service pick a free port, which it reports on its first line.
      execl(ZEVA_DEMO_SERVICE_PATH, ZEVA_DEMO_SERVICE_PATH, "--port", "0", "--data",
            data.path().c_str(), static_cast<char*>(nullptr));
      // Reached only if exec fails; _exit keeps the child from running the test process's exit
      // handlers.
      _exit(127);
    }
    // Closing the parent's write end lets fgets see end of file once the child has exited.
    close(out[1]);
    FILE* stdout_of_service = fdopen(out[0], "r");
    char line[256] = {};
    const bool got_line = fgets(line, sizeof line, stdout_of_service) != nullptr;
    int port = 0;
    const bool parsed = got_line && std::sscanf(line, "listening http://127.0.0.1:%d", &port) == 1;
    std::string answer;
    if (parsed) {
      httplib::Client client("127.0.0.1", port);
      if (auto res = client.Get("/tv/pulse.action?uuid=x")) answer = res->body;
    }
    // The signal is sent even when parsing failed, so the child is never left running.
    kill(pid, sig);
    const int status = WaitForExit(pid, std::chrono::seconds(10));
    std::string rest;
    while (fgets(line, sizeof line, stdout_of_service)) rest += line;
    fclose(stdout_of_service);

    // Asserted only after the child is reaped and the pipe closed, so a failure leaves nothing
    // behind.
    ASSERT_TRUE(parsed) << line;
    EXPECT_GT(port, 0);
    // uuid x is unknown, so the pulse answers -1.
    EXPECT_EQ(ResultOf(answer), "-1");
    EXPECT_EQ(status, 0) << "signal " << sig;
    EXPECT_NE(rest.find("GET /tv/pulse.action?uuid=x 200"), std::string::npos) << rest;
    EXPECT_TRUE(std::filesystem::exists(data.path() / "demo.sqlite"));
  }
}

// Started by a program that cannot watch it (a test under Wine): the port
// comes in a file, the requests go to a log file, and the service ends as
// soon as nobody holds the lock on the lease file any more.
TEST(DemoServiceProgram, RunsWhileItsLeaseIsLocked) {
  TempDir dir;
  const std::string lease = (dir.path() / "lease").string();
  const std::string port_file = (dir.path() / "port").string();
  const std::string log = (dir.path() / "requests.log").string();
  const std::string data = (dir.path() / "data").string();
  // A write lock on one byte at offset 0 is the lease the child watches.
  const int lock_fd = open(lease.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(lock_fd, 0);
  struct flock hold = {};
  hold.l_type = F_WRLCK;
  hold.l_whence = SEEK_SET;
  hold.l_len = 1;
  ASSERT_EQ(fcntl(lock_fd, F_SETLK, &hold), 0);

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // stdout goes to /dev/null, so the port and the requests can only come through the files.
    freopen("/dev/null", "w", stdout);
    execl(ZEVA_DEMO_SERVICE_PATH, ZEVA_DEMO_SERVICE_PATH, "--port", "0", "--data", data.c_str(),
          "--port-file", port_file.c_str(), "--log", log.c_str(), "--while-locked", lease.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int port = 0;
  // Polls the port file up to 500 times, 20 ms apart, about ten seconds.
  for (int i = 0; i < 500 && port == 0; ++i) {
    std::ifstream(port_file) >> port;
    if (port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::string answer;
  if (port) {
    httplib::Client client("127.0.0.1", port);
    // Unlike the unknown x, the pulse for this uuid is expected to answer 1.
    if (auto res = client.Get("/tv/pulse.action?uuid=00000000000000000000000000000001")) {
      answer = res->body;
    }
  }
  close(lock_fd);  // releases the lock, as the end of the locking process does
  // The child must exit with 0 within ten seconds of the lock going away.
  const int status = WaitForExit(pid, std::chrono::seconds(10));

  EXPECT_GT(port, 0);
  EXPECT_EQ(ResultOf(answer), "1");
  EXPECT_EQ(status, 0);
  // The port file is removed as the service ends.
  EXPECT_FALSE(std::filesystem::exists(port_file));
  std::ifstream in(log);
  const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find("GET /tv/pulse.action?uuid=00000000000000000000000000000001 200"),
            std::string::npos)
      << logged;
}

TEST(DemoServiceProgram, WillNotStartWithoutItsLease) {
  TempDir dir;
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    freopen("/dev/null", "w", stderr);
    // The lease file does not exist and nobody locks it, so the service must exit with status 1.
    execl(ZEVA_DEMO_SERVICE_PATH, ZEVA_DEMO_SERVICE_PATH, "--port", "0", "--data",
          dir.path().c_str(), "--while-locked", (dir.path() / "lease").c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(10)), 1);
}

TEST(DemoServiceProgram, RefusesBadOptions) {
  // Missing --data, missing --port, a port that is not a number, and an unknown option each give
  // exit status 2.
  for (const std::vector<const char*>& args : {std::vector<const char*>{"--port", "0"},
                                               {"--data", "/tmp"},
                                               {"--port", "x", "--data", "/tmp"},
                                               {"--port", "0", "--data", "/tmp", "--bogus", "1"}}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::vector<const char*> argv = {ZEVA_DEMO_SERVICE_PATH};
      argv.insert(argv.end(), args.begin(), args.end());
      argv.push_back(nullptr);
      freopen("/dev/null", "w", stderr);
      // execv takes char* const*; the strings are never written through it.
      execv(ZEVA_DEMO_SERVICE_PATH, const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(10)), 2);
  }
}

}  // namespace
}  // namespace zeva::testing
