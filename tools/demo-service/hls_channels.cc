#include "tools/demo-service/hls_channels.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "tools/demo-service/live_encoder.h"

namespace zeva::demo {
namespace {

using Clock = std::chrono::steady_clock;

// How often the keeper looks for encoders to end, and a playlist request for
// the first playlist.
constexpr auto kTick = std::chrono::milliseconds(100);

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

HlsChannels::HlsChannels(std::filesystem::path root, std::chrono::milliseconds idle_stop,
                         std::chrono::milliseconds first_playlist_wait)
    : root_(std::move(root)), idle_stop_(idle_stop), first_playlist_wait_(first_playlist_wait) {
  // Folders of a service that did not stop cleanly hold stale playlists.
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
  keeper_ = std::thread([this] { Keep(); });
}

HlsChannels::~HlsChannels() { Stop(); }

std::filesystem::path HlsChannels::Folder(const std::string& channel_id) const {
  return root_ / channel_id;
}

std::optional<std::string> HlsChannels::Playlist(const std::string& channel_id, Rgb colour) {
  const auto playlist = Folder(channel_id) / (channel_id + ".m3u8");
  const auto deadline = Clock::now() + first_playlist_wait_;
  std::unique_lock lock(mutex_);
  for (bool first = true;; first = false) {
    if (stopping_) return std::nullopt;
    auto found = encoders_.find(channel_id);
    if (found == encoders_.end()) {
      if (!first) return std::nullopt;  // it ended before it wrote a playlist
      found = encoders_.try_emplace(channel_id).first;
      found->second.colour = colour;
      changed_.notify_all();
    }
    if (found->second.failed) return std::nullopt;
    // A request waiting for the first playlist is a viewer too: its encoder
    // must not count as idle meanwhile.
    found->second.last_request = Clock::now();
    // ffmpeg writes the playlist anew and renames it into place: a read
    // sees a whole one.
    if (found->second.process) {
      if (auto text = ReadFile(playlist)) return text;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    changed_.wait_for(lock, kTick);
  }
}

std::optional<std::string> HlsChannels::Segment(const std::string& channel_id,
                                                const std::string& sequence) {
  {
    std::lock_guard lock(mutex_);
    const auto it = encoders_.find(channel_id);
    if (it == encoders_.end() || !it->second.process) return std::nullopt;
    // A player fetching segments is watching, whether or not it reloads the
    // playlist at that moment.
    it->second.last_request = Clock::now();
  }
  return ReadFile(Folder(channel_id) / (channel_id + "-" + sequence + ".ts"));
}

void HlsChannels::Keep() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const auto now = Clock::now();
    for (auto it = encoders_.begin(); it != encoders_.end();) {
      Encoder& encoder = it->second;
      const std::string& id = it->first;
      if (now - encoder.last_request > idle_stop_ ||
          (encoder.process && encoder.process->Exited())) {
        // Idle, or ended on its own: gone, so the next request starts afresh.
        encoder.process.reset();
        std::error_code ec;
        std::filesystem::remove_all(Folder(id), ec);
        it = encoders_.erase(it);
        continue;
      }
      if (!encoder.process && !encoder.failed) {
        const auto folder = Folder(id);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        std::filesystem::create_directories(folder, ec);
        auto process = std::make_unique<ChildProcess>();
        std::string error;
        if (process->Start(HlsEncoderCommand(id, encoder.colour, folder),
                           ChildProcess::Output::kDiscard, folder / "encoder.log", &error)) {
          encoder.process = std::move(process);
        } else {
          // Kept as failed until it is idle, so requests meanwhile fail at once.
          encoder.failed = true;
        }
        changed_.notify_all();
      }
      ++it;
    }
    changed_.wait_for(lock, kTick);
  }
  encoders_.clear();  // ends every encoder
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

void HlsChannels::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (keeper_.joinable()) keeper_.join();
}

}  // namespace zeva::demo
