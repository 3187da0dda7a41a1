// The picture of a live channel: a test card in the channel's colour with its
// id in large digits, a bar that moves and a running clock, so a viewer sees
// at once that the stream is live and which channel it is.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/demo-service/bitmap_font.h"

namespace zeva::demo {

inline constexpr int kFrameWidth = 640, kFrameHeight = 360;
inline constexpr int kFrameIntervalMs = 100;

// "#rrggbb"; nothing for anything else.
std::optional<Rgb> ParseColour(const std::string& text);

// Draws the card for the moment `unix_ms` (milliseconds since 1970, UTC).
std::vector<uint8_t> DrawTestCard(const std::string& channel_id, Rgb colour, int64_t unix_ms);

// The picture as a baseline JPEG; empty when the encoder fails.
std::string EncodeJpeg(const std::vector<uint8_t>& rgb, int width, int height);

// One JPEG per channel and frame interval, shared by everyone watching it.
class FrameCache {
 public:
  std::shared_ptr<const std::string> Frame(const std::string& channel_id, Rgb colour,
                                           int64_t unix_ms);

 private:
  struct Entry {
    std::mutex mutex;
    int64_t slot = -1;
    std::shared_ptr<const std::string> jpeg;
  };
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<Entry>> entries_;
};

}  // namespace zeva::demo
