#include "tools/demo-service/ts_stream.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "tools/demo-service/child_process.h"
#include "tools/demo-service/live_encoder.h"

namespace zeva::demo {
namespace {

constexpr int kPollMs = 200;
constexpr size_t kChunk = 64 * 1024;

}  // namespace

void StreamTs(const std::string& channel_id, Rgb colour, httplib::Response& res,
              std::function<bool()> running) {
  // Started on the viewer's connection thread, which serves this stream
  // until it ends: the encoder, which dies with that thread, cannot outlive
  // the stream either.
  auto encoder = std::make_shared<ChildProcess>();
  std::string error;
  if (!encoder->Start(TsEncoderCommand(channel_id, colour), ChildProcess::Output::kPipe, {},
                      &error)) {
    res.status = 503;
    res.set_content(error + "\n", "text/plain");
    return;
  }
  res.set_chunked_content_provider(
      "video/mp2t",
      [encoder, running](size_t, httplib::DataSink& sink) {
        pollfd ready{encoder->output_fd(), POLLIN, 0};
        for (;;) {
          if (!running()) return false;
          const int polled = poll(&ready, 1, kPollMs);
          if (polled > 0) break;
          if (polled < 0 && errno != EINTR) return false;
        }
        char buffer[kChunk];
        const ssize_t got = read(encoder->output_fd(), buffer, sizeof buffer);
        if (got <= 0) {  // the encoder ended: so does the stream
          sink.done();
          return true;
        }
        // False once the viewer has gone.
        return sink.write(buffer, size_t(got));
      },
      [encoder](bool) { encoder->Stop(); });
}

}  // namespace zeva::demo
