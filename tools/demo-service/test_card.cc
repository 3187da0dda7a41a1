/*
 * Renders a channel's test card as packed 640 × 360 RGB, encodes it to JPEG with libjpeg-turbo and
 * keeps one encoded frame per channel for each 100 ms slot. DrawTestCard paints the colour, bars,
 * caption, id, moving bar and clock; EncodeJpeg turns that buffer into bytes; FrameCache::Frame
 * calls both only when a channel's slot changes, so every viewer within one slot gets the same
 * shared string.
 */
#include "tools/demo-service/test_card.h"

#include <turbojpeg.h>

#include <cstdio>

namespace zeva::demo {
namespace {

constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0};
constexpr Rgb kBars[] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                         {235, 16, 235},  {235, 16, 16},  {16, 16, 235},  {16, 16, 16}};

// White text with a dark shadow, readable on every channel colour.
void DrawShadowedText(Picture& picture, int x, int y, const std::string& text, int scale) {
  // The shadow offset is half the scale above 4 and 2 otherwise: scale 16 gives 8, scale 7 gives
  // 3, scale 4 gives 2.
  const int offset = scale > 4 ? scale / 2 : 2;
  DrawText(picture, x + offset, y + offset, text, scale, kBlack);
  DrawText(picture, x, y, text, scale, kWhite);
}

void DrawCentred(Picture& picture, int y, const std::string& text, int scale) {
  DrawShadowedText(picture, (picture.width - TextWidth(text, scale)) / 2, y, text, scale);
}

}  // namespace

std::optional<Rgb> ParseColour(const std::string& text) {
  unsigned r, g, b;
  char rest;
  // Exactly seven characters and exactly three fields: "#ff8000" gives {255, 128, 0}, while
  // "#12345g" also fills %c, returns 4 and is rejected.
  if (text.size() != 7 || std::sscanf(text.c_str(), "#%2x%2x%2x%c", &r, &g, &b, &rest) != 3) {
    return std::nullopt;
  }
  return Rgb{uint8_t(r), uint8_t(g), uint8_t(b)};
}

std::vector<uint8_t> DrawTestCard(const std::string& channel_id, Rgb colour, int64_t unix_ms) {
  std::vector<uint8_t> rgb(size_t(kFrameWidth) * kFrameHeight * 3);
  Picture picture{kFrameWidth, kFrameHeight, rgb.data()};
  picture.Fill(0, 0, kFrameWidth, kFrameHeight, colour);

  const int bar_width = kFrameWidth / 8;
  // Eight bars of 80 px across the top 36 rows.
  for (int i = 0; i < 8; ++i) picture.Fill(i * bar_width, 0, bar_width, 36, kBars[i]);

  DrawCentred(picture, 52, "ZEVA LIVE", 4);
  // The id takes the middle of the card; long ids get smaller digits.
  const int id_scale = channel_id.size() <= 4 ? 16 : 8;
  DrawCentred(picture, 96, channel_id, id_scale);

  // The bar crosses the card once every four seconds.
  const int track_y = 232, track_h = 28;
  picture.Fill(0, track_y, kFrameWidth, track_h, kBlack);
  const int64_t period_ms = 4000;
  // Maps the time within the 4000 ms period onto 0..599, so the 40 px bar ends by the right edge:
  // 2000 ms into the period gives x = 300.
  const int position = int((unix_ms % period_ms) * (kFrameWidth - 40) / period_ms);
  picture.Fill(position, track_y + 2, 40, track_h - 4, kWhite);

  const int64_t seconds = unix_ms / 1000;
  char clock[32];
  // Hours wrap at 24 in UTC and the last digit is tenths: 3723456 ms prints 01:02:03.4.
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d.%d", int(seconds / 3600 % 24),
                int(seconds / 60 % 60), int(seconds % 60), int(unix_ms / 100 % 10));
  DrawCentred(picture, 282, clock, 7);
  return rgb;
}

std::string EncodeJpeg(const std::vector<uint8_t>& rgb, int width, int height) {
  tjhandle handle = tjInitCompress();
  if (!handle) return {};
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  std::string out;
  // Row pitch is width × 3 for packed RGB; quality 80 with 4:2:0 chroma subsampling. tjFree runs
  // whether or not compression succeeded.
  if (tjCompress2(handle, rgb.data(), width, width * 3, height, TJPF_RGB, &jpeg, &size, TJSAMP_420,
                  80, TJFLAG_FASTDCT) == 0) {
    out.assign(reinterpret_cast<const char*>(jpeg), size);
  }
  tjFree(jpeg);
  tjDestroy(handle);
  return out;
}

std::shared_ptr<const std::string> FrameCache::Frame(const std::string& channel_id, Rgb colour,
                                                     int64_t unix_ms) {
  Entry* entry;
  {
    // The map lock is held only to find or create the entry; the pointer stays valid afterwards
    // because entries live in unique_ptrs and are never erased.
    std::lock_guard lock(mutex_);
    auto& slot = entries_[channel_id];
    if (!slot) slot = std::make_unique<Entry>();
    entry = slot.get();
  }
  const int64_t slot = unix_ms / kFrameIntervalMs;
  // Per-entry lock: one thread draws a channel's new slot while others for that channel wait, and
  // other channels go on.
  std::lock_guard lock(entry->mutex);
  if (entry->slot != slot || !entry->jpeg) {
    entry->jpeg = std::make_shared<const std::string>(EncodeJpeg(
        DrawTestCard(channel_id, colour, slot * kFrameIntervalMs), kFrameWidth, kFrameHeight));
    entry->slot = slot;
  }
  return entry->jpeg;
}

}  // namespace zeva::demo
