// Plays one address in the stream player for a while, as the client does,
// and says how it went on standard output:
//
//   player_probe URL SECONDS [VOLUME]
//   state=2 codecs=h264+aac audio=1 pictures=123 missing=
//
// The sound test runs it under Wine beside a PulseAudio null sink whose
// monitor it records.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "client/dsopocx.h"
#include "framework_test_support.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: player_probe URL SECONDS [VOLUME]\n");
    return 2;
  }
  using namespace zeva;
  HWND parent =
      ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, testing::kOffScreenX,
                        testing::kOffScreenY, 640, 360, nullptr, nullptr, nullptr, nullptr);
  CDsopocx player;
  if (!player.Create(parent, RECT{0, 0, 640, 360}, 1001)) return 1;
  player.SetLanguage(u"en_US");
  if (argc == 4) player.SetVolume(_wtoi(argv[3]), false);
  player.SetStreamAddress(FromWin(argv[1]));
  player.SetChannelTitle(u"probe");
  player.StartStream();
  const ULONGLONG until = ::GetTickCount64() + ULONGLONG(_wtoi(argv[2])) * 1000;
  while (::GetTickCount64() < until) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  const PlayerEngine* engine = player.engine();
  std::printf("state=%d codecs=%s audio=%d pictures=%d missing=%s timed=%lld out_of_step=%lld\n",
              int(player.state()), player.Codecs().c_str(), player.has_audio_device() ? 1 : 0,
              player.frames_shown(), Utf16ToUtf8(player.MissingTracks()).c_str(),
              engine ? (long long)engine->pictures_timed_by_sound() : 0LL,
              engine ? (long long)engine->pictures_out_of_step() : 0LL);
  std::fflush(stdout);
  player.StopStream();
  PlayerEngine::WaitForStoppedEngines(3000);
  ::DestroyWindow(parent);
  return 0;
}
