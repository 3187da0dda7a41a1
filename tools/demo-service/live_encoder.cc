#include "tools/demo-service/live_encoder.h"

#include <charconv>
#include <cstdio>
#include <system_error>

namespace zeva::demo {
namespace {

constexpr int kFramesPerSecond = 25;
constexpr int kSegmentSeconds = 2;

// Monospaced, so the clock does not shift as its digits change.
constexpr const char* kFonts[] = {
    "/usr/share/fonts/truetype/nanum/NanumGothicCodingBold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
};

std::string FontOption() {
  std::error_code ec;
  for (const char* font : kFonts) {
    if (std::filesystem::exists(font, ec)) return std::string("fontfile=") + font + ":";
  }
  return {};  // ffmpeg's fontconfig default
}

std::string VideoSource(const std::string& channel_id, Rgb colour) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02x%02x%02x", colour.r, colour.g, colour.b);
  const std::string font = FontOption();
  // The id is plain (IsPlainChannelId), so it needs no escaping in the graph.
  return "testsrc2=size=640x360:rate=" + std::to_string(kFramesPerSecond) +
         ",drawbox=x=0:y=240:w=iw:h=120:color=0x" + hex + ":t=fill,drawtext=" + font +
         "text='ZEVA LIVE " + channel_id +
         "':fontsize=44:fontcolor=white:x=24:y=252,drawtext=" + font +
         "text='UTC %{gmtime}':fontsize=32:fontcolor=white:x=24:y=310";
}

// Inputs and encoders shared by both forms. -re paces the generated inputs
// at real time, as a live source produces them.
std::vector<std::string> EncoderCommand(const std::string& channel_id, Rgb colour) {
  const std::string gop = std::to_string(kFramesPerSecond * kSegmentSeconds);
  return {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
          VideoSource(channel_id, colour), "-re", "-f", "lavfi", "-i",
          "sine=frequency=" + std::to_string(ToneFrequency(channel_id)) + ":sample_rate=48000",
          "-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-preset", "ultrafast", "-tune",
          "zerolatency", "-pix_fmt", "yuv420p",
          // A key frame at every segment start, and nowhere else.
          "-g", gop, "-keyint_min", gop, "-sc_threshold", "0", "-c:a", "aac", "-b:a", "96k", "-ac",
          "2"};
}

}  // namespace

int ToneFrequency(std::string_view channel_id) {
  unsigned long number = 0;
  const auto [end, ec] =
      std::from_chars(channel_id.data(), channel_id.data() + channel_id.size(), number);
  if (channel_id.empty() || ec != std::errc() || end != channel_id.data() + channel_id.size()) {
    return 1000;
  }
  return 200 + 10 * int(number % 100);
}

bool IsPlainChannelId(std::string_view channel_id) {
  if (channel_id.empty() || channel_id.size() > 64) return false;
  for (char c : channel_id) {
    const bool plain =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!plain) return false;
  }
  return true;
}

std::vector<std::string> HlsEncoderCommand(const std::string& channel_id, Rgb colour,
                                           const std::filesystem::path& dir) {
  std::vector<std::string> command = EncoderCommand(channel_id, colour);
  command.insert(command.end(), {"-f", "hls", "-hls_time", std::to_string(kSegmentSeconds),
                                 "-hls_list_size", "6", "-hls_flags", "delete_segments"});
  // Numbers from the clock: an encoder started again carries on past the old
  // one's, so a player that kept those numbers does not wait for them to come
  // round again.
  command.insert(command.end(), {"-hls_start_number_source", "epoch"});
  command.insert(command.end(), {"-hls_segment_filename", (dir / (channel_id + "-%d.ts")).string(),
                                 (dir / (channel_id + ".m3u8")).string()});
  return command;
}

std::vector<std::string> TsEncoderCommand(const std::string& channel_id, Rgb colour) {
  std::vector<std::string> command = EncoderCommand(channel_id, colour);
  // Each packet goes out as soon as it is muxed: a viewer sees the first
  // picture without waiting for a buffer to fill.
  command.insert(command.end(), {"-f", "mpegts", "-flush_packets", "1", "pipe:1"});
  return command;
}

}  // namespace zeva::demo
