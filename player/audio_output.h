// Sound out through waveOut: 16-bit interleaved stereo at a fixed rate. It
// knows which sample the device is playing, so it serves as the player's
// clock. Without a device (Wine without a sound server), Open fails and the
// player shows the picture alone.
#pragma once

#include <windows.h>
// mmsystem.h builds on windows.h.
#include <mmsystem.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace zeva {

class AudioOutput {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kChannels = 2;

  AudioOutput() = default;
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  bool Open();
  bool is_open() const { return device_ != nullptr; }

  // Queues `frames` stereo frames whose first sample has the presentation
  // time `pts` (seconds). Waits while the device holds more than its share;
  // returns false without queuing once `abort` is set.
  bool Write(const int16_t* samples, int frames, double pts, const std::atomic<bool>& abort);

  // The presentation time of the sample being heard now; negative while
  // nothing has been played yet.
  double Clock();
  // Seconds of sound queued and not yet heard.
  double Queued();

  // Drops what is queued (a new connection starts its own timeline).
  void Flush();

  // Volume in percent (0-100) and mute, applied to the samples as they are
  // queued.
  void SetVolume(int percent, bool mute);

 private:
  struct Block {
    WAVEHDR header{};
    std::vector<int16_t> samples;
  };
  struct Mark {
    uint64_t first_frame;  // frames queued before this block
    double pts;
  };

  Block* FreeBlock();
  uint64_t PlayedFrames();

  HWAVEOUT device_ = nullptr;
  HANDLE done_event_ = nullptr;
  std::vector<Block> blocks_;
  std::mutex mutex_;
  std::deque<Mark> marks_;
  uint64_t frames_queued_ = 0;
  uint64_t position_base_ = 0;  // device position at the last flush
  std::atomic<int> gain_{256};  // 256 = full volume
};

}  // namespace zeva
