// A channel as an endless MPEG-TS stream over HTTP: one encoder per viewer,
// its output sent as it comes, ended when the viewer goes.
#pragma once

#include <httplib.h>

#include <functional>
#include <string>

#include "tools/demo-service/bitmap_font.h"

namespace zeva::demo {

// Answers `res` with the stream (chunked). `running` is false once the
// service stops; the stream then ends within a fraction of a second. A 503
// when no encoder can be started. `channel_id` must be plain
// (IsPlainChannelId).
void StreamTs(const std::string& channel_id, Rgb colour, httplib::Response& res,
              std::function<bool()> running);

}  // namespace zeva::demo
