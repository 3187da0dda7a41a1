// The player under Wine, measured (no test): run by tests/bench/player-bench,
// which serves the streams, measures the yardsticks natively in the same run
// and prints the ratios. Each mode prints key=value lines.
//
//   player_bench.exe change URL N       N plays: milliseconds from the start
//                                       of a play to its first picture shown
//   player_bench.exe playback URL SECS  plays SECS seconds: process CPU
//                                       seconds per second, peak working set
//   player_bench.exe decode URL         our own demux-and-decode loop over the
//                                       same DLLs, nothing shown or played:
//                                       CPU seconds per second of stream
//   player_bench.exe decode-scale URL   the same, each picture also converted
//                                       to the player's pixels at 960 x 540
//   player_bench.exe zap URL1 URL2 N    N channel changes: working set before
//                                       and after
#include <windows.h>
// psapi.h builds on windows.h.
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "client/dsopocx.h"
#include "player/ffmpeg_api.h"
#include "tests/win/framework_test_support.h"

namespace zeva {
namespace {

// A FILETIME counts 100-nanosecond units in two 32-bit halves, so high × 2^32 + low, divided by
// 1e7, gives seconds. The sum of kernel and user time covers every thread of the process.
double CpuSeconds() {
  FILETIME created, ended, kernel, user;
  ::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return (double(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

// With peak set, the result is the highest working set since the process started, not the current
// one.
double WorkingSetMb(bool peak) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
  return double(peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize) / (1024 * 1024);
}

template <typename Done>
bool Pump(Done done, DWORD ms) {
  // The condition is checked before each wait, so one that already holds returns true at once.
  // MsgWaitForMultipleObjects with no handles sleeps at most 1 ms, or until input arrives.
  const ULONGLONG until = ::GetTickCount64() + ms;
  while (!done()) {
    if (::GetTickCount64() >= until) return false;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
  }
  return true;
}

// A visible 960 x 540 popup at the off-screen position, hosting the player as child 1001. The
// destructor stops the stream before the parent window goes.
struct Screen {
  HWND parent = nullptr;
  CDsopocx player;
  Screen() {
    parent = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, testing::kOffScreenX,
                               testing::kOffScreenY, 960, 540, nullptr, nullptr, nullptr, nullptr);
    player.Create(parent, RECT{0, 0, 960, 540}, 1001);
    player.SetLanguage(u"en_US");
  }
  ~Screen() {
    player.StopStream();
    ::DestroyWindow(parent);
  }
  // Stopping first makes each call a fresh play of `url`, even when the same address is already
  // playing.
  void Play(const wchar_t* url) {
    player.StopStream();
    player.SetStreamAddress(FromWin(url));
    player.SetChannelTitle(u"bench");
    player.StartStream();
  }
};

int Change(const wchar_t* url, int count) {
  Screen screen;
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    screen.player.StopStream();
    // Waiting up to 3 s for stopped engines keeps the previous play's teardown out of the measured
    // time.
    PlayerEngine::WaitForStoppedEngines(3000);
    // The count before the play, so that only a picture of this play ends the wait.
    const int before = screen.player.frames_shown();
    LARGE_INTEGER start, end, frequency;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    screen.Play(url);
    if (!Pump([&] { return screen.player.frames_shown() > before; }, 20000)) {
      std::printf("error=no picture in 20 s\n");
      return 1;
    }
    ::QueryPerformanceCounter(&end);
    times.push_back(double(end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart);
  }
  // After sorting, index size / 2 is the median; with an even count it is the upper of the two
  // middle values.
  std::sort(times.begin(), times.end());
  std::printf(
      "first_picture_ms_median=%.1f\nfirst_picture_ms_min=%.1f\nfirst_picture_ms_max=%.1f\n",
      times[times.size() / 2], times.front(), times.back());
  return 0;
}

int Playback(const wchar_t* url, int seconds) {
  Screen screen;
  screen.Play(url);
  // Timing starts only after the first picture, so stream start-up is not charged to playback.
  if (!Pump([&] { return screen.player.frames_shown() > 0; }, 20000)) return 1;
  const double cpu = CpuSeconds();
  const ULONGLONG start = ::GetTickCount64();
  const int shown = screen.player.frames_shown();
  // A condition that never holds makes Pump dispatch messages for the full duration; its false
  // result is expected here.
  Pump([] { return false; }, DWORD(seconds) * 1000);
  // For example, 6 CPU seconds over 20 wall seconds prints cpu_per_second 0.300. The figure can
  // exceed 1 when several threads are busy.
  const double wall = double(::GetTickCount64() - start) / 1000;
  std::printf(
      "cpu_per_second=%.3f\npictures_per_second=%.1f\npeak_working_set_mb=%.1f\n"
      "audio_device=%d\n",
      (CpuSeconds() - cpu) / wall, (screen.player.frames_shown() - shown) / wall,
      WorkingSetMb(true), screen.player.has_audio_device() ? 1 : 0);
  return 0;
}

// With `scale`, every picture is also converted to the player's pixels at
// 960 x 540, as the player does before it presents one.
int Decode(const wchar_t* url, bool scale = false) {
  const FFmpegApi* ff = LoadFFmpeg();
  if (!ff) return 1;
  std::wstring wide(url);
  const std::string address(wide.begin(), wide.end());
  AVFormatContext* format = nullptr;
  if (ff->avformat_open_input(&format, address.c_str(), nullptr, nullptr) < 0) return 1;
  ff->avformat_find_stream_info(format, nullptr);
  // The table is indexed by stream number. Entries stay null for streams that are not audio or
  // video or have no decoder, and their packets are skipped below.
  std::vector<AVCodecContext*> codecs(format->nb_streams, nullptr);
  int video = -1;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVCodecParameters* parameters = format->streams[i]->codecpar;
    if (parameters->codec_type != AVMEDIA_TYPE_VIDEO &&
        parameters->codec_type != AVMEDIA_TYPE_AUDIO)
      continue;
    const AVCodec* decoder = ff->avcodec_find_decoder(parameters->codec_id);
    if (!decoder) continue;
    codecs[i] = ff->avcodec_alloc_context3(decoder);
    ff->avcodec_parameters_to_context(codecs[i], parameters);
    if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
      // A thread count of 0 lets FFmpeg choose the number of threads, with both frame and slice
      // threading allowed.
      codecs[i]->thread_count = 0;
      codecs[i]->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
      // Only the first video stream counts pictures; audio is still decoded, so its CPU time is
      // included.
      if (video < 0) video = int(i);
    }
    ff->avcodec_open2(codecs[i], decoder, nullptr);
  }
  AVPacket* packet = ff->av_packet_alloc();
  AVFrame* frame = ff->av_frame_alloc();
  SwsContext* scaler = nullptr;
  std::vector<uint32_t> pixels(960 * 540);
  const double cpu = CpuSeconds();
  int64_t pictures = 0;
  while (ff->av_read_frame(format, packet) >= 0) {
    AVCodecContext* codec = codecs[packet->stream_index];
    if (codec && ff->avcodec_send_packet(codec, packet) >= 0) {
      // Each packet can yield several frames, so every ready frame is drained before the next
      // read.
      while (ff->avcodec_receive_frame(codec, frame) == 0) {
        if (packet->stream_index == video) {
          ++pictures;
          if (scale) {
            // The cached context is reused while the source size and format stay the same; it is
            // rebuilt only when they change.
            scaler = ff->sws_getCachedContext(
                scaler, frame->width, frame->height, AVPixelFormat(frame->format), 960, 540,
                AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
            uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(pixels.data())};
            // BGRA uses a single plane with 4 bytes per pixel, so a 960-pixel row is 3840 bytes.
            int strides[4] = {960 * 4};
            ff->sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
          }
        }
        ff->av_frame_unref(frame);
      }
    }
    ff->av_packet_unref(packet);
  }
  // Taken before the scaler is freed: the figure covers demux, decode and any scaling.
  const double spent = CpuSeconds() - cpu;
  ff->sws_freeContext(scaler);
  // Stream seconds are pictures divided by the average frame rate, 25/1 when there is no video;
  // 1500 pictures at 25/1 give 60 s. max(1, num) keeps a rate of 0/0 from dividing by zero.
  const AVRational rate = video >= 0 ? format->streams[video]->avg_frame_rate : AVRational{25, 1};
  const double media_seconds = double(pictures) * rate.den / std::max(1, rate.num);
  std::printf("decode_cpu_per_second=%.3f\ndecoded_seconds=%.1f\n", spent / media_seconds,
              media_seconds);
  return 0;
}

int Zap(const wchar_t* first, const wchar_t* second, int count) {
  Screen screen;
  screen.Play(first);
  Pump([&] { return screen.player.frames_shown() > 0; }, 20000);
  // The baseline is taken while the first stream is showing pictures, the same state as the final
  // figure.
  const double before = WorkingSetMb(false);
  for (int i = 0; i < count; ++i) {
    const int shown = screen.player.frames_shown();
    // Even i plays `second` and odd i plays `first`, so the player alternates, starting with the
    // second address.
    screen.Play(i % 2 ? first : second);
    Pump([&] { return screen.player.frames_shown() > shown; }, 20000);
  }
  screen.player.StopStream();
  // A full stop and a wait of up to 5 s for the engines, then a new play of `first`. The after
  // figure therefore measures one running play, as the before figure did.
  PlayerEngine::WaitForStoppedEngines(5000);
  screen.Play(first);
  Pump([&] { return screen.player.frames_shown() > 0; }, 20000);
  std::printf("working_set_mb_before=%.1f\nworking_set_mb_after=%.1f\nchanges=%d\n", before,
              WorkingSetMb(false), count);
  return 0;
}

}  // namespace
}  // namespace zeva

int wmain(int argc, wchar_t** argv) {
  // Each mode needs its exact argument count. _wtoi turns a non-numeric count into 0, and anything
  // unrecognised prints the usage and exits with 2.
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"change" && argc == 4) return zeva::Change(argv[2], _wtoi(argv[3]));
  if (mode == L"playback" && argc == 4) return zeva::Playback(argv[2], _wtoi(argv[3]));
  if (mode == L"decode" && argc == 3) return zeva::Decode(argv[2]);
  if (mode == L"decode-scale" && argc == 3) return zeva::Decode(argv[2], true);
  if (mode == L"zap" && argc == 5) return zeva::Zap(argv[2], argv[3], _wtoi(argv[4]));
  std::fprintf(stderr, "usage: see the source\n");
  return 2;
}
