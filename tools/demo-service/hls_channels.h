// The live HLS channels: one encoder per channel, started when the channel
// is first asked for and stopped when nobody has asked for a while, each
// writing its sliding-window playlist and segments into a folder of its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "tools/demo-service/bitmap_font.h"
#include "tools/demo-service/child_process.h"

namespace zeva::demo {

class HlsChannels {
 public:
  // Folders go below `root`; an encoder without a request for `idle_stop`
  // ends, and the first playlist is awaited for at most `first_playlist_wait`.
  HlsChannels(std::filesystem::path root, std::chrono::milliseconds idle_stop,
              std::chrono::milliseconds first_playlist_wait);
  ~HlsChannels();  // Stop()
  HlsChannels(const HlsChannels&) = delete;
  HlsChannels& operator=(const HlsChannels&) = delete;

  // The channel's current playlist, starting its encoder when none runs.
  // Nothing when no playlist came in time or the service is stopping.
  // `channel_id` must be plain (IsPlainChannelId).
  std::optional<std::string> Playlist(const std::string& channel_id, Rgb colour);
  // A segment the playlist names ("ID-N.ts"); nothing when it is not (or no
  // longer) there.
  std::optional<std::string> Segment(const std::string& channel_id, const std::string& sequence);
  // Ends every encoder and removes their folders; afterwards nothing starts.
  void Stop();

 private:
  struct Encoder {
    Rgb colour{};
    std::unique_ptr<ChildProcess> process;  // null until the keeper started it
    std::chrono::steady_clock::time_point last_request;
    bool failed = false;
  };

  // The keeper thread starts and ends the encoders. It lives as long as the
  // service, so that the encoders (which die with the thread that started
  // them) do not die with a viewer's connection.
  void Keep();
  std::filesystem::path Folder(const std::string& channel_id) const;

  const std::filesystem::path root_;
  const std::chrono::milliseconds idle_stop_, first_playlist_wait_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Encoder> encoders_;
  bool stopping_ = false;
  std::thread keeper_;
};

}  // namespace zeva::demo
