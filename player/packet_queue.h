// A bounded queue of demuxed packets between the reader and one decoder.
// The reader waits while the queue holds its limit, so memory stays bounded
// whatever the stream does; a null packet marks the end of the connection.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

#include "player/ffmpeg_api.h"

namespace zeva {

class PacketQueue {
 public:
  PacketQueue(const FFmpegApi& ff, size_t max_bytes, size_t max_packets)
      : ff_(ff), max_bytes_(max_bytes), max_packets_(max_packets) {}
  ~PacketQueue() { Clear(); }
  PacketQueue(const PacketQueue&) = delete;
  PacketQueue& operator=(const PacketQueue&) = delete;

  // Takes the packet (null for the end). False, with the packet freed, when
  // `abort` was set while waiting for room.
  bool Push(AVPacket* packet, const std::atomic<bool>& abort) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!abort && packet && (bytes_ >= max_bytes_ || packets_.size() >= max_packets_) &&
           !packets_.empty()) {
      room_.wait_for(lock, std::chrono::milliseconds(20));
    }
    if (abort) {
      lock.unlock();
      if (packet) ff_.av_packet_free(&packet);
      return false;
    }
    if (packet) bytes_ += size_t(packet->size);
    packets_.push_back(packet);
    ready_.notify_one();
    return true;
  }

  // Waits for the next packet. False when `abort` was set; `*packet` is
  // null at the end of the connection.
  bool Pop(AVPacket** packet, const std::atomic<bool>& abort) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!abort && packets_.empty()) ready_.wait_for(lock, std::chrono::milliseconds(20));
    if (abort) return false;
    *packet = packets_.front();
    packets_.pop_front();
    if (*packet) bytes_ -= size_t((*packet)->size);
    room_.notify_one();
    return true;
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (AVPacket* packet : packets_) {
      if (packet) ff_.av_packet_free(&packet);
    }
    packets_.clear();
    bytes_ = 0;
    room_.notify_all();
  }

 private:
  const FFmpegApi& ff_;
  const size_t max_bytes_;
  const size_t max_packets_;
  std::mutex mutex_;
  std::condition_variable room_, ready_;
  std::deque<AVPacket*> packets_;
  size_t bytes_ = 0;
};

}  // namespace zeva
