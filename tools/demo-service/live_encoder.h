// The command lines of Debian's ffmpeg that make a channel's live stream:
// its picture (moving test pattern, "ZEVA LIVE" and the channel id on the
// channel's colour, a UTC clock) and its tone, H.264 + AAC in real time.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/demo-service/bitmap_font.h"

namespace zeva::demo {

// The tone of a channel, so a listener (or a test) can tell channels apart:
// 200 Hz + 10 Hz × (id mod 100) for a numeric id, 1000 Hz for any other.
int ToneFrequency(std::string_view channel_id);

// Whether the id may name a channel's files and appear in a filter graph:
// letters, digits and '_' only.
bool IsPlainChannelId(std::string_view channel_id);

// Sliding-window HLS into `dir`: the playlist dir/ID.m3u8 and 2-second
// segments dir/ID-N.ts beside it, six in the playlist, older ones deleted.
// N counts on from the encoder's start time in seconds since 1970.
std::vector<std::string> HlsEncoderCommand(const std::string& channel_id, Rgb colour,
                                           const std::filesystem::path& dir);

// An endless MPEG-TS stream on standard output.
std::vector<std::string> TsEncoderCommand(const std::string& channel_id, Rgb colour);

}  // namespace zeva::demo
