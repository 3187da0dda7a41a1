// The player beside FFmpeg DLLs of which one is missing, as a half-finished
// update can leave them: the program runs, and the player says it cannot
// play instead of failing or crashing.
#include <gtest/gtest.h>
#include <windows.h>

#include "client/dsopocx.h"
#include "framework_test_support.h"
#include "player/ffmpeg_api.h"

namespace zeva::testing {
namespace {

TEST(PlayerWithoutItsLibraries, SaysSoAndStillShowsItsPages) {
  std::wstring why;
  EXPECT_EQ(LoadFFmpeg(&why), nullptr);
  EXPECT_EQ(why, L"avformat-59.dll cannot be loaded");

  HWND parent = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, kOffScreenX, kOffScreenY, 320, 180,
                                  nullptr, nullptr, nullptr, nullptr);
  CDsopocx player;
  ASSERT_TRUE(player.Create(parent, RECT{0, 0, 320, 180}, 1001));
  player.SetLanguage(u"en_US");
  player.SetStreamAddress(u"http://127.0.0.1:9/live/9001.m3u8");
  player.SetChannelTitle(u"HLS");
  player.StartStream();
  EXPECT_EQ(player.state(), PlayerState::kNoLibraries);
  EXPECT_EQ(player.StatusText(), u"The player's libraries are missing or damaged; reinstall ZEVA.");
  player.StopStream();
  EXPECT_EQ(player.state(), PlayerState::kLogo);
  ::DestroyWindow(parent);
}

}  // namespace
}  // namespace zeva::testing
