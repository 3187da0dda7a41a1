// AuthorizeSession and DownloadChannelList through WinInet against a running
// zeva-demo-service: the real exchange, chunking as WinInet delivers it, and
// the catalogue file on disk; against a server of the test's own, a silent,
// trickling, cut or oversized answer.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <set>
#include <string>

#include "base/file.h"
#include "client/channel_catalogue.h"
#include "client/config.h"
#include "client/heartbeat.h"
#include "client/session_start.h"
#include "client/text_cipher.h"
#include "framework/inet.h"
#include "tests/win/demo_service_fixture.h"
#include "tests/win/local_http_server.h"
#include "tests/win/short_transfer_limits.h"

namespace zeva::testing {
namespace {

// Fixture holding one SessionState that the client calls fill and read. AuthorizeSession stores
// server_address and session_id, which DownloadChannelList and SendHeartbeat then use. The program
// directory's config.ini points the client at the demo service.
class SessionStartWin : public DemoServiceFixture {
 protected:
  void SetUp() override {
    DemoServiceFixture::SetUp();
    // After a fatal failure in the base SetUp there is nothing to configure, so the config writes
    // are skipped.
    if (HasFatalFailure()) return;
    session_.program_directory = ProgramDirectory();
    // ServerUrl is stored enciphered. The first test expects AuthorizeSession to turn it back into
    // url_ + "/tv" as session_.server_address.
    WriteConfigValue(session_.program_directory, kConfigSection, u"ServerUrl",
                     EncipherText(AsciiToText(url_ + "/tv")), kConfigFile);
    WriteConfigValue(session_.program_directory, kConfigSection, u"TvProgram",
                     u"program.action?type=3", kConfigFile);
  }

  // The service address of config.ini: `server` instead of the demo service.
  void UseServer(const LocalHttpServer& server) {
    // Same enciphered form as SetUp, so only host and port change. The "/tv" prefix stays, so the
    // local server's "/tv/..." routes match the client's requests.
    WriteConfigValue(
        session_.program_directory, kConfigSection, u"ServerUrl",
        EncipherText(AsciiToText("http://127.0.0.1:" + std::to_string(server.port()) + "/tv")),
        kConfigFile);
  }
  Text CatalogueFile() const { return session_.program_directory + u"\\tvchannel.xml"; }
  // A missing file reads as "(none)", so an expectation on the contents fails with a readable
  // value and never matches an empty file.
  std::string Catalogue() const { return ReadFileBytes(CatalogueFile()).value_or("(none)"); }
  // Only the file names directly in the folder. Tests compare them with exactly config.ini and
  // tvchannel.xml, so any file left behind by a failed download shows up.
  std::set<std::wstring> ProgramFiles() const {
    std::set<std::wstring> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::wstring(WinView(session_.program_directory)))) {
      names.insert(entry.path().filename().wstring());
    }
    return names;
  }
  // Runs zeva-admin.exe of this build with its output into a file.
  std::string AdminShow(const Text& file) {
    // Standard output and standard error both go to this one file, so `shown` holds everything the
    // tool printed.
    const std::wstring out_path = dir_ + L"\\show.txt";
    // The handle is made inheritable, and CreateProcessW passes TRUE for inheritance, so the child
    // can write through it as its standard handles.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileW(out_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    // If the file cannot be created the result is empty, and the caller's find fails while
    // printing that empty output.
    if (out == INVALID_HANDLE_VALUE) return {};
    // The exe path and the catalogue path are both quoted, so spaces in either do not split the
    // command line.
    std::wstring command = L"\"" + WinePath(ZEVA_BINARY_DIR) +
                           L"\\bin\\zeva-admin.exe\" catalogue show \"" +
                           std::wstring(WinView(file)) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = out;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    // The parent closes its copy at once; the child keeps its inherited copy until it ends.
    CloseHandle(out);
    if (!started) return {};
    // Waits at most 30 s and ignores the result, so a tool still running by then yields whatever
    // it has written so far.
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ReadFileBytes(Text(FromWin(out_path))).value_or("");
  }
  // ZEVA_BINARY_DIR is a Unix path of the build tree; it is turned into a path the Windows process
  // can start.
  static std::wstring WinePath(const char* unix_path) { return ToWine(unix_path); }

  SessionState session_;
};

TEST_F(SessionStartWin, AuthorizationYieldsASessionTheServiceKnows) {
  // 1 is success and 0 is failure, as the timeout cases below expect. The current tick count is
  // passed as the time.
  ASSERT_EQ(AuthorizeSession(session_, WinInetFactory(), GetTickCount()), 1);
  EXPECT_EQ(session_.server_address, AsciiToText(url_ + "/tv"));
  // The id is 32 UTF-16 units. It is converted to UTF-8 so it can be placed in the pulse query.
  ASSERT_EQ(session_.session_id.size(), 32u);
  const std::string id = Utf16ToUtf8(session_.session_id);
  EXPECT_NE(Fetch("/tv/pulse.action?uuid=" + id + "&tmp=1").find("<Result>1</Result>"),
            std::string::npos);
  // The service took the acknowledgement for well-formed (it answers 2 otherwise).
  EXPECT_NE(Fetch("/control/log").find("\"query\":\"um=&pwd=&type=3&ack="), std::string::npos);
}

TEST_F(SessionStartWin, DownloadedCatalogueHoldsTheSeededChannels) {
  ASSERT_EQ(AuthorizeSession(session_, WinInetFactory(), GetTickCount()), 1);
  ASSERT_TRUE(DownloadChannelList(session_, WinInetFactory()));
  ChannelGroupList groups;
  ChannelEntryList channels;
  // The file on disk is parsed, not the network answer, so the check covers what the client will
  // load on its next run.
  LoadChannelCatalogue(CatalogueFile(), groups, channels);
  EXPECT_EQ(groups.size(), 8u);
  ASSERT_EQ(channels.size(), 38u);
  EXPECT_EQ(channels[0]->name, u"한빛 뉴스");
  // Stream addresses in the stored catalogue are absolute and begin with the demo service's url_.
  EXPECT_EQ(channels[0]->stream_address, AsciiToText(url_ + "/live/101.mjpg"));

  // The operators' tool reads the same file into the same channels.
  const std::string shown = AdminShow(CatalogueFile());
  // A console program's lines end in CR LF on Windows.
  EXPECT_NE(shown.find("channel\t0\t101\t한빛 뉴스\t0\t" + url_ + "/live/101.mjpg\r\n"),
            std::string::npos)
      << shown;
  // The first match may be anywhere. Each later one must start a line ("\nchannel\t") and is
  // searched from one past the previous match, so a row counts once.
  size_t rows = 0;
  for (size_t at = shown.find("channel\t"); at != std::string::npos;
       at = shown.find("\nchannel\t", at + 1)) {
    ++rows;
  }
  // One row per channel, the same 38 that LoadChannelCatalogue found.
  EXPECT_EQ(rows, 38u);
}

// The authorization answer is read in chunks of 1024 bytes. Uuid is taken from the first chunk,
// but Result counts only when all of <Result>1</Result> lies within one chunk. As the case names
// say, the first placement puts it wholly in chunk 2, and the default placement splits it across
// the boundary.
TEST_F(SessionStartWin, ResultMustLieWhollyInOneChunkOf1024) {
  struct Case {
    const char* what;
    const char* placement;
    int result;
  } cases[] = {
      {"identifier in chunk 1, result in chunk 2", "&pad_at=1024", 1},
      {"result split by the chunk boundary", "", 0},
  };
  for (const Case& c : cases) {
    // Cleared each pass, so the session_id check proves that this call's parse set it.
    session_.session_id.clear();
    ASSERT_TRUE(Script("auth.action", "<Uuid>first-chunk</Uuid><Result>1</Result>",
                       std::string("pad_marker=%3CResult%3E1%3C%2FResult%3E") + c.placement));
    EXPECT_EQ(AuthorizeSession(session_, WinInetFactory(), GetTickCount()), c.result) << c.what;
    // In both cases the identifier from chunk 1 is kept, even when the split Result makes the call
    // return 0.
    EXPECT_EQ(session_.session_id, u"first-chunk") << c.what;
  }
}

// 3000 bytes cross the 1023-byte read boundaries twice, with multi-byte UTF-8 and CR LF inside, so
// any change at a boundary shows.
TEST_F(SessionStartWin, CatalogueOf3000BytesIsStoredByteForByte) {
  std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<tvchannel>";
  while (body.size() < 2900) body += "<!-- 한글 채널 " + std::to_string(body.size()) + " -->\r\n";
  // Pads with spaces to 2987; the 13 bytes of "</tvchannel>\n" then make exactly 3000.
  body.resize(2987, ' ');
  body += "</tvchannel>\n";
  ASSERT_EQ(body.size(), 3000u);
  ASSERT_TRUE(Script("program.action", body));
  // No AuthorizeSession here: the scripted answer is served whatever the id, so only a non-empty
  // id is given.
  session_.session_id = u"byte-for-byte";
  EXPECT_TRUE(DownloadChannelList(session_, WinInetFactory()));
  const std::string stored = Catalogue();
  EXPECT_EQ(stored.size(), body.size());
  // == instead of EXPECT_EQ, so a mismatch prints one line rather than two 3000-byte strings.
  EXPECT_TRUE(stored == body) << "the stored file differs from the answer";
}

TEST_F(SessionStartWin, ZeroByteDropsTheRestOfItsChunk) {
  // 3 + 2493 + 4 = 2500 bytes, read as chunks 0..1022, 1023..2045 and 2046..2499.
  std::string body = "<x>" + std::string(2500 - 7, 'a') + "</x>";
  body[100] = '\0';
  body[1023] = 'B';  // the first byte of the second chunk of 1023
  ASSERT_TRUE(Script("program.action", body));
  session_.session_id = u"zero-byte";
  EXPECT_TRUE(DownloadChannelList(session_, WinInetFactory()));
  // The NUL at 100 ends the first chunk's kept bytes, so bytes 100..1022 are lost and the stored
  // file is 100 + 1477 = 1577 bytes, starting again at the 'B'.
  EXPECT_EQ(Catalogue(), body.substr(0, 100) + body.substr(1023));
}

// Each case first writes "earlier". A failed download must neither replace nor delete it, nor
// leave another file in the folder.
TEST_F(SessionStartWin, ErrorPageOrBrokenTransferKeepsTheEarlierCatalogue) {
  struct Case {
    const char* what;
    const char* options;
  } cases[] = {
      {"404 page", "status=404"},
      {"500 page", "status=500"},
      {"connection dropped after 1000 bytes", "drop_after=1000"},
  };
  // Each case gets its own session id: keep-0, keep-1, keep-2.
  int n = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileAtomic(CatalogueFile(), "earlier"));
    // A 3000-byte body, so drop_after=1000 cuts the transfer partway, and the error pages carry a
    // body as large as a real answer.
    ASSERT_TRUE(Script("program.action", std::string(3000, 'x'), c.options));
    session_.session_id = u"keep-" + AsciiToText(std::to_string(n++));
    EXPECT_FALSE(DownloadChannelList(session_, WinInetFactory())) << c.what;
    EXPECT_EQ(Catalogue(), "earlier") << c.what;
    EXPECT_EQ(ProgramFiles(), (std::set<std::wstring>{L"config.ini", L"tvchannel.xml"})) << c.what;
  }
}

// The requests that keep the client's window waiting: each ends within its
// limits whatever the server does, and the catalogue of the earlier run stays.
TEST_F(SessionStartWin, ASilentOrTricklingServiceCostsABoundedTime) {
  // The short limits apply until this object is destroyed, including when an ASSERT leaves the
  // test early.
  ShortTransferLimits short_limits;
  HttpAnswer silent{200, "<Result>1</Result>"};
  // 60 s is far beyond every short limit, so only the client's own limit can end the wait.
  silent.silent_ms = 60000;
  HttpAnswer trickle{200, "<tv><groups><group name=\"slow\"></group></groups></tv>"};
  // Pieces come 500 ms apart, under the 1.5 s no-byte limit, so one of the other limits has to end
  // the request.
  trickle.trickle_ms = 500;
  struct Case {
    const char* what;
    HttpAnswer answer;
    int request;  // 0 authorization, 1 catalogue, 2 heartbeat
  };
  const Case cases[] = {
      {"silent authorization", silent, 0}, {"silent catalogue", silent, 1},
      {"silent heartbeat", silent, 2},     {"trickling authorization", trickle, 0},
      {"trickling catalogue", trickle, 1}, {"trickling heartbeat", trickle, 2},
  };
  for (const Case& c : cases) {
    LocalHttpServer server;  // one connection at a time: one server per case
    // The same answer on all three routes, so each case's request meets it whatever it asks for.
    for (const char* path : {"/tv/auth.action", "/tv/program.action", "/tv/pulse.action"}) {
      server.Route(path, c.answer);
    }
    server.Start();
    // AuthorizeSession reads the address from config.ini. The catalogue and heartbeat cases skip
    // authorization, so the address it would store is set directly below.
    UseServer(server);
    ASSERT_TRUE(WriteFileAtomic(CatalogueFile(), "earlier"));
    session_.server_address =
        AsciiToText("http://127.0.0.1:" + std::to_string(server.port()) + "/tv");
    // 64-bit ticks, so the difference cannot wrap.
    const ULONGLONG start = GetTickCount64();
    switch (c.request) {
      case 0:
        EXPECT_EQ(AuthorizeSession(session_, WinInetFactory(), GetTickCount()), 0) << c.what;
        break;
      case 1:
        EXPECT_FALSE(DownloadChannelList(session_, WinInetFactory())) << c.what;
        break;
      default:
        EXPECT_EQ(SendHeartbeat(session_, WinInetFactory(), GetTickCount()),
                  HeartbeatResult::kNoAnswer)
            << c.what;
    }
    // 1.5 s without a byte, 3 s for a small request, 1 KB in every 3 s.
    const ULONGLONG took = GetTickCount64() - start;
    // At least about the 1.5 s receive limit, with 100 ms of slack: the client waited rather than
    // failing at once.
    EXPECT_GE(took, 1400u) << c.what;
    // Under 6 s, so a limit ended the request well before the 60 s of silence.
    EXPECT_LT(took, 6000u) << c.what;
    EXPECT_EQ(Catalogue(), "earlier") << c.what;
    EXPECT_EQ(ProgramFiles(), (std::set<std::wstring>{L"config.ini", L"tvchannel.xml"})) << c.what;
  }
}

// Without Content-Length the client cannot tell a cut answer by its length. The oversized answer
// must be refused. In both cases the earlier file stays and no other file is left.
TEST_F(SessionStartWin, ACutOrOversizedCatalogueKeepsTheEarlierOne) {
  const std::string document =
      "<tv><groups><group name=\"a\"><channel id=\"1\"><name>x</name>"
      "</channel></group></groups></tv>";
  HttpAnswer cut_without_length{200, document};
  cut_without_length.send_length = false;
  // Half the document, so the connection ends inside an unclosed element.
  cut_without_length.drop_after = document.size() / 2;
  // 200 MB that never sit in memory on either side.
  HttpAnswer oversized{200, "<tv><groups><group name=\"big\">"};
  // 200 MiB of filler (200 << 20 bytes) behind the opening tags.
  oversized.filler = size_t{200} << 20;
  struct Case {
    const char* what;
    HttpAnswer answer;
  };
  const Case cases[] = {{"cut, no Content-Length", cut_without_length}, {"200 MB", oversized}};
  for (const Case& c : cases) {
    // A fresh server per case, as in the timeout test.
    LocalHttpServer server;
    server.Route("/tv/program.action", c.answer);
    server.Start();
    UseServer(server);
    ASSERT_TRUE(WriteFileAtomic(CatalogueFile(), "earlier"));
    EXPECT_FALSE(DownloadChannelList(session_, WinInetFactory())) << c.what;
    EXPECT_EQ(Catalogue(), "earlier") << c.what;
    EXPECT_EQ(ProgramFiles(), (std::set<std::wstring>{L"config.ini", L"tvchannel.xml"})) << c.what;
  }
}

}  // namespace
}  // namespace zeva::testing
