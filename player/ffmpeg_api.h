// The FFmpeg functions the player calls, taken from the DLLs beside the
// program at run time. The client does not import them: with a DLL missing
// or broken (a half-finished update), the program still starts and only the
// player says that it cannot play.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace zeva {

// X(library, function) for every function the player uses.
#define ZEVA_FFMPEG_FUNCTIONS(X)            \
  X(avutil, av_log_set_level)               \
  X(avutil, av_strerror)                    \
  X(avutil, av_dict_set)                    \
  X(avutil, av_dict_free)                   \
  X(avutil, av_frame_alloc)                 \
  X(avutil, av_frame_free)                  \
  X(avutil, av_frame_unref)                 \
  X(avutil, av_channel_layout_default)      \
  X(avutil, av_channel_layout_uninit)       \
  X(avutil, av_get_bytes_per_sample)        \
  X(avcodec, avcodec_find_decoder)          \
  X(avcodec, avcodec_get_name)              \
  X(avcodec, avcodec_alloc_context3)        \
  X(avcodec, avcodec_free_context)          \
  X(avcodec, avcodec_parameters_to_context) \
  X(avcodec, avcodec_open2)                 \
  X(avcodec, avcodec_send_packet)           \
  X(avcodec, avcodec_receive_frame)         \
  X(avcodec, av_packet_alloc)               \
  X(avcodec, av_packet_free)                \
  X(avcodec, av_packet_unref)               \
  X(avformat, avformat_network_init)        \
  X(avformat, avformat_alloc_context)       \
  X(avformat, avformat_free_context)        \
  X(avformat, avformat_open_input)          \
  X(avformat, avformat_find_stream_info)    \
  X(avformat, avformat_close_input)         \
  X(avformat, av_read_frame)                \
  X(swresample, swr_alloc_set_opts2)        \
  X(swresample, swr_init)                   \
  X(swresample, swr_convert)                \
  X(swresample, swr_free)                   \
  X(swscale, sws_getCachedContext)          \
  X(swscale, sws_scale)                     \
  X(swscale, sws_freeContext)

struct FFmpegApi {
#define ZEVA_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
  ZEVA_FFMPEG_FUNCTIONS(ZEVA_FFMPEG_POINTER)
#undef ZEVA_FFMPEG_POINTER
};

// The DLL names, as FFmpeg 5.1 builds them.
inline constexpr const wchar_t* kFFmpegDlls[] = {
    L"avutil-57.dll", L"swresample-4.dll", L"swscale-6.dll", L"avcodec-59.dll", L"avformat-59.dll"};

// The functions, loaded once per process from the program's directory; null
// when a DLL is missing or lacks a function, with the reason in `why`.
const FFmpegApi* LoadFFmpeg(std::wstring* why = nullptr);

// FFmpeg's text for an error code.
std::string FFmpegError(const FFmpegApi& ff, int code);

}  // namespace zeva
