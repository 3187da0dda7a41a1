// The stream player with the FFmpeg DLLs of the build, under Wine: every kind
// of stream it must take, made by native ffmpeg (tests/win/make-player-media)
// and served by a real HTTP server on 127.0.0.1, and the faults of real
// networks. This suite runs without a sound device: pictures play on the wall
// clock.
#include <windows.h>
// tlhelp32.h builds on windows.h.
#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "client/dsopocx.h"
#include "framework_test_support.h"
#include "local_http_server.h"
#include "main_window_fixture.h"
#include "player/system_proxy.h"
#include "test_paths.h"
#include "user_script.h"

namespace zeva::testing {
namespace {

// The Wine path of the media folder is narrowed by copying each UTF-16 unit into a char, so it
// comes out right only while the path is plain ASCII.
std::string MediaFolder() {
  const std::wstring wide = WinePath(ZEVA_PLAYER_MEDIA_DIR);
  return std::string(wide.begin(), wide.end());
}

// Reads the whole file as raw bytes; a file that cannot be opened leaves the string empty.
std::string ReadMedia(const char* name) {
  std::ifstream file(MediaFolder() + "\\" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Walks a snapshot of every thread in the system and counts only those owned by this process; the
// zapping test compares this count before and after fifty plays.
int CountThreads() {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = ::Thread32First(snapshot, &entry); more;
       more = ::Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == ::GetCurrentProcessId()) ++count;
  }
  ::CloseHandle(snapshot);
  return count;
}

// With ZEVA_SHOTS_DIR set the player is shown on the screen, and each state
// it reaches is photographed there.
bool Shooting() { return std::getenv("ZEVA_SHOTS_DIR") != nullptr; }

// Each test gets its own local HTTP server, a parent window and a 640 x 360 player control, so the
// decoded pictures the tests measure are scaled to exactly that size.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.ServeFolder("/media/", MediaFolder());
    HttpAnswer silent;
    // Ten minutes without an answer, far beyond anything the tests wait for, so the player meets a
    // server that accepts and never replies.
    silent.silent_ms = 600000;
    server_.Route("/silent.m3u8", silent);
    // Half of a live-like stream (no length announced), then the connection
    // drops: every time it is asked for.
    HttpAnswer cut;
    cut.body = ReadMedia("hd.ts");
    cut.content_type = "video/mp2t";
    cut.send_length = false;
    // The drop falls at half of the body: for a 2,000,000-byte hd.ts the connection closes after
    // 1,000,000 bytes.
    cut.drop_after = cut.body.size() / 2;
    server_.Route("/cut.ts", cut);
    // All routes are in place before the server starts; Url reads the server's port, so it is only
    // used after this.
    server_.Start();
    // Placed at the screen's origin only when shooting, otherwise off screen; either way the
    // window has the control's 640 x 360.
    parent_ = ::CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE,
                                Shooting() ? 0 : kOffScreenX, Shooting() ? 0 : kOffScreenY, 640,
                                360, nullptr, nullptr, nullptr, nullptr);
    // A failed Create stops the test here, before any stream is started.
    ASSERT_TRUE(player_.Create(parent_, RECT{0, 0, 640, 360}, 1001));
    // The logo page comes from the source tree; SaysWhyAStreamCannotBePlayed checks that its image
    // was loaded before any stream.
    player_.SetLogoPage(FromWin(WinePath(ZEVA_SOURCE_DIR) + L"\\resources\\logo.html"));
    player_.SetLanguage(u"en_US");
  }

  // Stops in order: the stream, then the windows, then up to five seconds for the engines to stop,
  // and only then the server they may still be reading from.
  void TearDown() override {
    player_.StopStream();
    // The player's window is destroyed only while it still exists.
    if (player_.IsWindow()) ::DestroyWindow(player_.hwnd());
    ::DestroyWindow(parent_);
    PlayerEngine::WaitForStoppedEngines(5000);
    server_.Stop();
  }

  Text Url(const std::string& path) {
    return AsciiToText("http://127.0.0.1:" + std::to_string(server_.port()) + path);
  }

  // Stops first so each call starts from a stopped player; tests call it back to back to switch
  // channels.
  void Play(const std::string& path) {
    player_.StopStream();
    player_.SetStreamAddress(Url(path));
    player_.SetChannelTitle(u"Test");
    player_.StartStream();
  }

  // Does nothing unless shooting; otherwise pumps messages for settle_ms so the new state is
  // painted before the picture, or not at all with 0 to catch a short-lived state.
  void Shot(const std::string& name, DWORD settle_ms = 400) {
    if (!Shooting()) return;
    PumpFor(settle_ms);
    Screenshot("player-" + name);
  }

  // Pumps messages until the player reaches state, giving false if ms, fifteen seconds by default,
  // pass first.
  bool WaitFor(PlayerState state, DWORD ms = 15000) {
    return PumpUntil([&] { return player_.state() == state; }, ms);
  }

  LocalHttpServer server_;
  HWND parent_ = nullptr;
  CDsopocx player_;
};

TEST_F(PlayerTest, PlaysEveryKindOfStream) {
  struct Case {
    const char* path;
    const char* codecs;
    const char16_t* missing;
    // False where no picture should appear: the audio-only stream and the one whose video cannot
    // be decoded.
    bool pictures;
  } cases[] = {
      {"/media/hls_ts/index.m3u8", "h264+aac", u"", true},
      {"/media/hls_fmp4/index.m3u8", "h264+aac", u"", true},
      {"/media/hls_aes/index.m3u8", "h264+aac", u"", true},
      {"/media/hd.ts", "h264+aac", u"", true},
      {"/media/hevc.ts", "hevc+aac", u"", true},
      {"/media/mpeg2_ac3.ts", "mpeg2video+ac3", u"", true},
      {"/media/clip.mp4", "h264+aac", u"", true},
      {"/media/video_only.ts", "h264", u"", true},
      {"/media/audio_only.ts", "aac", u"", false},
      // A picture we cannot decode beside sound we can: the sound plays.
      {"/media/unknown_video.ts", "aac", u"video mpeg4", false},
  };
  // One player takes every case in turn; Play stops the previous stream first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Play(c.path);
    // Read before playing begins, since the count carries on across streams and progress is
    // measured from here.
    const int before = player_.frames_shown();
    ASSERT_TRUE(WaitFor(PlayerState::kPlaying)) << "state " << int(player_.state());
    EXPECT_EQ(player_.Codecs(), c.codecs);
    EXPECT_EQ(player_.MissingTracks(), c.missing);
    if (c.pictures) {
      // At least three new pictures within ten seconds.
      EXPECT_TRUE(PumpUntil([&] { return player_.frames_shown() >= before + 3; }, 10000));
      // Scaled once to the control, keeping the shape: 16:9 fills 640 x 360,
      // 720 x 576 (4:3 here) gets bars left and right.
      const DecodedImage frame = player_.LastFrame();
      EXPECT_EQ(frame.height, 360);
      // The height fills 360 and the width keeps the frame's shape: the 720 x 576 MPEG-2 frame
      // gives 360 × 720 / 576 = 450, the others 640.
      EXPECT_EQ(frame.width, std::string(c.path).find("mpeg2") != std::string::npos ? 450 : 640);
    }
    // A missing track still leaves the status line empty while playing.
    EXPECT_TRUE(player_.StatusText().empty());
    // Only two of the cases are photographed.
    if (c.path == std::string("/media/hls_ts/index.m3u8")) Shot("playing-hls");
    if (c.path == std::string("/media/unknown_video.ts")) Shot("sound-only-unknown-video");
  }
}

TEST_F(PlayerTest, PlaysOnAcrossADiscontinuityToTheEnd) {
  Play("/media/hls_disc/index.m3u8");
  ASSERT_TRUE(WaitFor(PlayerState::kPlaying));
  // Two seconds of each encoding, the second one's clock starting at zero
  // again: without the new timeline its pictures would wait or be dropped.
  ASSERT_TRUE(WaitFor(PlayerState::kEnded, 20000)) << int(player_.state());
  // Four seconds of stream in all, so 75 pictures need about 19 a second across both encodings.
  EXPECT_GE(player_.frames_shown(), 75);
  EXPECT_EQ(player_.StatusText(), u"The broadcast has ended.");
}

TEST_F(PlayerTest, PictureIsWhatNativeFFmpegDecodes) {
  // The native decoder's picture as 640 × 360 pixels of four bytes each, 921,600 bytes.
  const std::string reference = ReadMedia("still.bgra");
  ASSERT_EQ(reference.size(), size_t(640 * 360 * 4));
  Play("/media/still.ts");
  ASSERT_TRUE(PumpUntil([&] { return player_.frames_shown() >= 5; }, 15000));
  const DecodedImage frame = player_.LastFrame();
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 360);
  double total = 0;
  int far_off = 0;
  for (size_t i = 0; i < frame.pixels.size(); ++i) {
    for (int channel = 0; channel < 3; ++channel) {
      // Channel 0 is the low byte of our pixel and byte 0 of the reference pixel, so both are
      // compared in the same BGRA byte order.
      const int ours = (frame.pixels[i] >> (8 * channel)) & 0xFF;
      const int theirs = static_cast<unsigned char>(reference[i * 4 + channel]);
      total += std::abs(ours - theirs);
      // Counts single channel values more than 24 apart.
      if (std::abs(ours - theirs) > 24) ++far_off;
    }
  }
  // The mean difference over all 640 × 360 × 3 = 691,200 channel values must stay under 3.
  const double mean = total / (frame.pixels.size() * 3.0);
  EXPECT_LT(mean, 3.0);
  // Fewer far-off values than one per hundred pixels, 2,304 here.
  EXPECT_LT(far_off, int(frame.pixels.size() / 100));
  // And it is on the control, not only in memory.
  const COLORREF shown = PrintedPixel(player_.hwnd(), 320, 100);
  // Row 100, column 320 of the decoded picture, index 64,320, the same point read from the control
  // above.
  const uint32_t decoded = frame.pixels[100 * 640 + 320];
  // Red sits in bits 16 to 23 and blue in the low byte; each channel may differ by 8 once drawn.
  EXPECT_NEAR(GetRValue(shown), (decoded >> 16) & 0xFF, 8);
  EXPECT_NEAR(GetGValue(shown), (decoded >> 8) & 0xFF, 8);
  EXPECT_NEAR(GetBValue(shown), decoded & 0xFF, 8);
}

TEST_F(PlayerTest, SaysWhyAStreamCannotBePlayed) {
  struct Case {
    const char* path;
    PlayerState state;
    const char16_t* text;
  } cases[] = {
      {"/media/nosuch.m3u8", PlayerState::kCannotConnect, u"Cannot connect to the channel."},
      {"/media/garbage.ts", PlayerState::kUnplayable, u"This address cannot be played."},
  };
  // The logo is loaded before any stream has been asked for.
  EXPECT_TRUE(player_.has_logo_image());
  Shot("logo");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Play(c.path);
    ASSERT_TRUE(WaitFor(c.state, 12000)) << int(player_.state());
    EXPECT_EQ(player_.StatusText(), c.text);
    Shot(c.state == PlayerState::kCannotConnect ? "cannot-connect" : "cannot-play");
  }
  // A port where nothing listens.
  player_.StopStream();
  // Port 9 on the loopback address, where the test server does not listen; the address is set
  // directly because Play would build it on the server's own port.
  player_.SetStreamAddress(u"http://127.0.0.1:9/live.m3u8");
  player_.StartStream();
  EXPECT_TRUE(WaitFor(PlayerState::kCannotConnect, 12000)) << int(player_.state());
}

TEST_F(PlayerTest, ASilentServerHoldsNothing) {
  Play("/silent.m3u8");
  // One second in, the silent server still leaves the player connecting.
  PumpFor(1000);
  EXPECT_EQ(player_.state(), PlayerState::kConnecting);
  Shot("connecting");
  // Stop and a new play return at once while the server holds the connection.
  DWORD start = ::GetTickCount();
  player_.StopStream();
  // Unsigned DWORD subtraction of tick counts stays right across a wrap of GetTickCount.
  EXPECT_LT(::GetTickCount() - start, 200u);
  start = ::GetTickCount();
  // Two plays in a row, the first on the silent server, must together return within 200 ms, and
  // the second then plays.
  Play("/silent.m3u8");
  Play("/media/hls_ts/index.m3u8");
  EXPECT_LT(::GetTickCount() - start, 200u);
  EXPECT_TRUE(WaitFor(PlayerState::kPlaying));
  // Left alone, a silent server is given up on within ten seconds.
  Play("/silent.m3u8");
  start = ::GetTickCount();
  EXPECT_TRUE(WaitFor(PlayerState::kCannotConnect, 15000)) << int(player_.state());
  // Ten seconds of giving up plus one second of slack.
  EXPECT_LT(::GetTickCount() - start, 11000u);
}

TEST_F(PlayerTest, ADroppedStreamIsOpenedAgainAndPlaysOn) {
  Play("/cut.ts");
  ASSERT_TRUE(WaitFor(PlayerState::kPlaying));
  // The server drops the connection halfway on every request, so playing is always followed by
  // reconnecting.
  ASSERT_TRUE(WaitFor(PlayerState::kReconnecting, 20000)) << int(player_.state());
  EXPECT_EQ(player_.StatusText(), u"Reconnecting...");
  Shot("reconnecting", 0);
  // Counted after the drop so that only pictures of the reopened stream pass the check below.
  const int before = player_.frames_shown();
  ASSERT_TRUE(WaitFor(PlayerState::kPlaying, 20000)) << int(player_.state());
  EXPECT_TRUE(PumpUntil([&] { return player_.frames_shown() > before; }, 10000));
}

TEST(PlayerProxy, TheSettingsNameTheProxyForEachAddress) {
  struct Case {
    const char* url;
    const char* server;
    const char* bypass;
    const char* proxy;
  } cases[] = {
      {"http://tv.example.com/live.m3u8", "10.1.2.3:8080", "", "http://10.1.2.3:8080"},
      {"https://tv.example.com/live.m3u8", "10.1.2.3:8080", "", "http://10.1.2.3:8080"},
      {"http://tv.example.com/a", "http=h1:81;https=h2:82", "", "http://h1:81"},
      {"HTTPS://tv.example.com/a", "http=h1:81;https=h2:82", "", "http://h2:82"},
      {"https://tv.example.com/a", "http=h1:81", "", ""},
      {"http://tv.example.com/a", "http://h1:81", "", "http://h1:81"},
      {"http://user@tv.example.com:8000/a", "h:1", "tv.example.com", ""},
      {"http://cdn7.example.com/a", "h:1", "*.example.com;other", ""},
      {"http://intranet/a", "h:1", "<local>", ""},
      {"http://tv.example.com/a", "h:1", "<local>", "http://h:1"},
      {"http://tv.example.com/a", "", "", ""},
      {"file:C:/x.ts", "h:1", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProxyFor(c.url, c.server, c.bypass), c.proxy) << c.url << " " << c.server;
  }
}

TEST_F(PlayerTest, StreamsTakeTheSystemsProxy) {
  // The system's settings name our server as the proxy: an address on a
  // host that does not exist plays through it.
  HKEY key = nullptr;
  // The per-user settings the test writes here and removes again below.
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER,
                              L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD on = 1, off = 0;
  const std::wstring server = L"127.0.0.1:" + std::to_wstring(server_.port());
  const std::wstring bypass = L"<local>;127.0.0.1;localhost";
  ::RegSetValueExW(key, L"ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(server.c_str()),
                   DWORD((server.size() + 1) * 2));
  ::RegSetValueExW(key, L"ProxyOverride", 0, REG_SZ, reinterpret_cast<const BYTE*>(bypass.c_str()),
                   DWORD((bypass.size() + 1) * 2));
  ::RegSetValueExW(key, L"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), 4);
  player_.StopStream();
  // The .invalid top-level domain never resolves, so the stream can only play through the proxy.
  player_.SetStreamAddress(u"http://tv.zeva-proxy.invalid/media/hls_ts/index.m3u8");
  player_.StartStream();
  // The result is held until the registry values are put back, so a failed wait still leaves the
  // settings undone.
  const bool played = WaitFor(PlayerState::kPlaying);
  ::RegSetValueExW(key, L"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), 4);
  ::RegDeleteValueW(key, L"ProxyServer");
  ::RegDeleteValueW(key, L"ProxyOverride");
  ::RegCloseKey(key);
  EXPECT_TRUE(played) << int(player_.state());
  // At least the playlist and one segment went through the proxy.
  EXPECT_GE(server_.proxied_requests(), 2) << "the playlist and a segment";
}

TEST_F(PlayerTest, ZappingLeavesNoThreadsHandlesOrDrawingObjects) {
  // One round first, so that what stays for the process (the DLLs, the
  // sockets layer) is there before counting.
  Play("/media/hls_ts/index.m3u8");
  ASSERT_TRUE(WaitFor(PlayerState::kPlaying));
  player_.StopStream();
  PlayerEngine::WaitForStoppedEngines(5000);
  PumpFor(200);
  // The baseline is taken after the warm-up round has stopped and settled.
  const int threads = CountThreads();
  DWORD handles = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &handles);
  const DWORD gdi = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);

  for (int i = 0; i < 50; ++i) {
    // Even rounds play the HLS playlist, odd rounds the plain transport stream.
    Play(i % 2 ? "/media/hd.ts" : "/media/hls_ts/index.m3u8");
    ASSERT_TRUE(WaitFor(PlayerState::kPlaying)) << "zap " << i;
  }
  player_.StopStream();
  PlayerEngine::WaitForStoppedEngines(5000);
  PumpFor(200);
  DWORD handles_after = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &handles_after);
  // Slack of one thread, ten handles and four GDI objects over the baseline.
  EXPECT_LE(CountThreads(), threads + 1);
  EXPECT_LE(handles_after, handles + 10);
  EXPECT_LE(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS), gdi + 4);
}

}  // namespace
}  // namespace zeva::testing
