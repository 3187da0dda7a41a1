/*
 * Plays 16-bit stereo PCM through a waveOut device by cutting incoming samples into a fixed pool
 * of blocks; the device takes the blocks, and they are reused once it marks them done. Write
 * applies the gain and records, for each block, a mark pairing its first frame number with its
 * presentation time. It waits on the device's done event while too much is queued or no block is
 * free. Clock and Queued read the device's sample position, and Clock maps it back through the
 * marks to a presentation time. Flush resets the device and moves the position base, so the counts
 * stay continuous.
 */
#include "player/audio_output.h"

#include <algorithm>
#include <cstring>

namespace zeva {
namespace {

// Half a second queued: enough that a busy machine or a slow segment
// request does not starve the device; the clock accounts for it.
constexpr int kBlocks = 16;
constexpr int kBlockFrames = 2048;  // ~43 ms
constexpr double kMaxQueuedSeconds = 0.5;

}  // namespace

AudioOutput::~AudioOutput() {
  if (device_) {
    ::waveOutReset(device_);
    for (Block& block : blocks_) {
      if (block.header.dwFlags & WHDR_PREPARED) {
        ::waveOutUnprepareHeader(device_, &block.header, sizeof block.header);
      }
    }
    ::waveOutClose(device_);
  }
  if (done_event_) ::CloseHandle(done_event_);
}

bool AudioOutput::Open() {
  if (device_) return true;
  // An auto-reset event, which the device signals as blocks finish; this wakes the wait in Write.
  done_event_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!done_event_) return false;
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = kChannels;
  format.nSamplesPerSec = kRate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = kChannels * 2;
  format.nAvgBytesPerSec = kRate * format.nBlockAlign;
  if (::waveOutOpen(&device_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done_event_), 0,
                    CALLBACK_EVENT) != MMSYSERR_NOERROR) {
    device_ = nullptr;
    return false;
  }
  blocks_.resize(kBlocks);
  for (Block& block : blocks_) block.samples.resize(size_t(kBlockFrames) * kChannels);
  return true;
}

AudioOutput::Block* AudioOutput::FreeBlock() {
  for (Block& block : blocks_) {
    // A block that was never prepared, or was already unprepared, is free; a prepared one is free
    // once the device sets WHDR_DONE, and it is unprepared before reuse.
    if (!(block.header.dwFlags & WHDR_PREPARED)) return &block;
    if (block.header.dwFlags & WHDR_DONE) {
      ::waveOutUnprepareHeader(device_, &block.header, sizeof block.header);
      return &block;
    }
  }
  return nullptr;
}

uint64_t AudioOutput::PlayedFrames() {
  MMTIME time{};
  time.wType = TIME_SAMPLES;
  if (::waveOutGetPosition(device_, &time, sizeof time) != MMSYSERR_NOERROR ||
      time.wType != TIME_SAMPLES) {
    return position_base_;
  }
  // The device counts from its last reset; 32 bits last a day at 48 kHz.
  return position_base_ + time.u.sample;
}

bool AudioOutput::Write(const int16_t* samples, int frames, double pts,
                        const std::atomic<bool>& abort) {
  if (!device_) return false;
  const int gain = gain_.load();
  while (frames > 0) {
    Block* block = nullptr;
    for (;;) {
      if (abort) return false;
      // The 20 ms timeout also rechecks abort and the queue length, because the event fires only
      // when a block completes.
      if (Queued() < kMaxQueuedSeconds && (block = FreeBlock())) break;
      ::WaitForSingleObject(done_event_, 20);
    }
    const int take = std::min(frames, kBlockFrames);
    const size_t count = size_t(take) * kChannels;
    if (gain == 256) {
      std::memcpy(block->samples.data(), samples, count * sizeof(int16_t));
    } else {
      // Gain is in 256ths: at 50 % volume the gain is 64, so a sample of 1000 becomes (1000*64)>>8
      // = 250.
      for (size_t i = 0; i < count; ++i) block->samples[i] = int16_t((samples[i] * gain) >> 8);
    }
    block->header = WAVEHDR{};
    block->header.lpData = reinterpret_cast<LPSTR>(block->samples.data());
    block->header.dwBufferLength = DWORD(count * sizeof(int16_t));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      marks_.push_back({frames_queued_, pts});
      while (marks_.size() > 64) marks_.pop_front();
      frames_queued_ += take;
    }
    if (::waveOutPrepareHeader(device_, &block->header, sizeof block->header) != MMSYSERR_NOERROR ||
        ::waveOutWrite(device_, &block->header, sizeof block->header) != MMSYSERR_NOERROR) {
      return false;
    }
    samples += count;
    frames -= take;
    pts += double(take) / kRate;
  }
  return true;
}

double AudioOutput::Clock() {
  if (!device_) return -1;
  const uint64_t played = PlayedFrames();
  std::lock_guard<std::mutex> lock(mutex_);
  // played equal to position_base_ means nothing has played since the device was opened or last
  // flushed.
  if (marks_.empty() || played == position_base_) return -1;
  const Mark* mark = &marks_.front();
  // Takes the last mark that starts at or before the played frame. For example, with marks at
  // frame 0 (pts 10.0) and frame 2048 (pts 10.042667), and 3000 frames played, the second mark
  // applies, giving 10.042667 + 952/48000 = 10.0625.
  for (const Mark& m : marks_) {
    if (m.first_frame > played) break;
    mark = &m;
  }
  if (mark->first_frame > played) return -1;
  return mark->pts + double(played - mark->first_frame) / kRate;
}

double AudioOutput::Queued() {
  if (!device_) return 0;
  const uint64_t played = PlayedFrames();
  std::lock_guard<std::mutex> lock(mutex_);
  return played >= frames_queued_ ? 0 : double(frames_queued_ - played) / kRate;
}

void AudioOutput::Flush() {
  if (!device_) return;
  ::waveOutReset(device_);
  std::lock_guard<std::mutex> lock(mutex_);
  marks_.clear();
  // After a reset the device counts from zero again.
  position_base_ = frames_queued_;
}

void AudioOutput::SetVolume(int percent, bool mute) {
  percent = std::clamp(percent, 0, 100);
  // A curve the ear hears as even steps.
  gain_ = mute ? 0 : (percent * percent * 256) / 10000;
}

}  // namespace zeva
