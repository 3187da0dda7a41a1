/*
 * Plays one stream on a detached thread. Run calls PlayConnection in a loop: each call opens the
 * input, opens one video and one audio decoder, starts a decoding thread per track fed through a
 * PacketQueue, and reads packets until the connection ends. The Outcome it returns decides whether
 * Run posts an event and stops or opens the stream again after a back-off. All state the engine
 * and its threads share lives in Shared, held by shared_ptr so the threads can outlive the engine
 * object. The `abort` flag ends every loop, and `deadline_ms` lets the FFmpeg interrupt callback
 * cut blocking network calls short. Pictures are timed against Shared::Clock, which is the sound
 * device's clock when one plays and the wall clock otherwise.
 */
#include "player/player_engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "player/audio_output.h"
#include "player/packet_queue.h"

namespace zeva {
namespace {

// Network waits of the player, its own and not the service requests': an
// open that has not succeeded in this time fails with its reason, and a
// connection that delivers nothing for this long counts as dropped.
constexpr int64_t kOpenDeadlineMs = 9000;
// Set afresh before each av_read_frame, so only a single read that blocks this long trips it.
constexpr int64_t kReadDeadlineMs = 10000;
// Opening again after a drop: 0.5 s, doubling up to 8 s.
constexpr int kFirstBackoffMs = 500;
// Run waits 500, 1000, 2000, 4000, then 8000 ms between attempts, starting again at 500 after a
// connection that lasted over 30 s.
constexpr int kMaxBackoffMs = 8000;
// Small probes: the first picture comes with the first key frame.
constexpr char kProbeSize[] = "500000";
// Handed to av_dict_set as strings: probesize in bytes, analyzeduration in microseconds (1.5 s).
constexpr char kAnalyzeMicroseconds[] = "1500000";
// Queues: a few seconds of any stream, however it is interleaved.
constexpr size_t kVideoQueueBytes = 24 * 1024 * 1024;
constexpr size_t kVideoQueuePackets = 600;
constexpr size_t kAudioQueueBytes = 4 * 1024 * 1024;
constexpr size_t kAudioQueuePackets = 1200;
// A picture later than this against the clock is dropped, not shown.
constexpr double kLateSeconds = 0.1;
// Picture and sound further apart than this count as out of step.
constexpr double kSyncLimitSeconds = 0.08;
// A jump larger than this between picture time and clock is a new timeline
// (a discontinuity, a reopened stream), not a late picture.
constexpr double kDiscontinuitySeconds = 1.0;

// Milliseconds from a monotonic tick count, used for deadlines and the wall clock alike.
int64_t NowMs() { return int64_t(::GetTickCount64()); }

// Threads of engines, running or stopped, for WaitForStoppedEngines.
std::mutex g_threads_mutex;
std::condition_variable g_threads_done;
// Run threads started and not yet finished: raised in the constructor before the thread starts and
// lowered as Run's last step, both under g_threads_mutex.
int g_threads_running = 0;

}  // namespace

// Held by the engine and by Run through shared_ptr, so the threads keep it alive after the engine
// is destroyed.
struct PlayerEngine::Shared {
  // The view size, volume and mute are copied into atomics, so the setters can change them while
  // the threads read them.
  Shared(const FFmpegApi& api, std::string address, PlayerOptions opts)
      : ff(api), url(std::move(address)), options(std::move(opts)) {
    view_width = options.view_width;
    view_height = options.view_height;
    volume = options.volume;
    mute = options.mute;
  }

  const FFmpegApi& ff;
  const std::string url;
  const PlayerOptions options;

  std::atomic<bool> abort{false};
  // Zero means no deadline; set around blocking FFmpeg calls and read by Interrupt.
  std::atomic<int64_t> deadline_ms{0};
  // Held while the presenter runs. The destructor takes it after setting `abort`, so it waits for
  // a call in progress, and no new call starts, because `abort` is checked under the lock.
  std::mutex present_mutex;
  std::atomic<int> view_width{0}, view_height{0};
  std::atomic<int> volume{100};
  std::atomic<bool> mute{false};
  // Starts true, so the first audio frame applies the initial volume.
  std::atomic<bool> volume_changed{true};

  AudioOutput audio;
  std::atomic<bool> audio_ok{false};
  // Exchanged to true by the first picture (or, without video, the first sound frame), so kPlaying
  // is posted once per connection; Run clears it before opening the stream again.
  std::atomic<bool> played{false};
  std::atomic<int64_t> synced{0}, out_of_sync{0};

  // The wall clock, for streams without sound: the picture time `wall_pts`
  // was due at `wall_ms`.
  std::mutex clock_mutex;
  double wall_pts = 0;
  int64_t wall_ms = 0;

  mutable std::mutex info_mutex;
  std::string missing, codecs;

  // Posts nothing once stopped; wparam carries the caller's generation and lparam the event.
  void Post(PlayerEvent event) {
    if (!abort && options.window) {
      ::PostMessageW(options.window, options.message, options.generation, LPARAM(event));
    }
  }

  // Makes `pts` the wall-clock time of this instant.
  void Rebase(double pts) {
    std::lock_guard<std::mutex> lock(clock_mutex);
    wall_pts = pts;
    wall_ms = NowMs();
  }

  // The time of what the viewer hears (or, without sound, of the wall clock).
  double Clock() {
    // A negative audio clock means the device has no time yet, so the wall clock answers. Example:
    // wall_pts 12.0 set at 1000 ms gives 12.5 at 1500 ms.
    if (audio_ok) {
      const double clock = audio.Clock();
      if (clock >= 0) return clock;
    }
    std::lock_guard<std::mutex> lock(clock_mutex);
    return wall_pts + double(NowMs() - wall_ms) / 1000.0;
  }

  // Sleeps in short steps; false once stopped.
  bool Sleep(int ms) {
    // Steps of at most 10 ms, so a stop is noticed quickly: Sleep(25) sleeps 10, 10, then 5 ms.
    const int64_t until = NowMs() + ms;
    while (!abort) {
      const int64_t left = until - NowMs();
      if (left <= 0) return true;
      ::Sleep(DWORD(std::min<int64_t>(left, 10)));
    }
    return false;
  }
};

namespace {

using Shared = PlayerEngine::Shared;

// FFmpeg's interrupt callback: a non-zero result makes the blocking call give up. It fires on
// stop, or once a set deadline has passed.
int Interrupt(void* opaque) {
  auto* shared = static_cast<Shared*>(opaque);
  if (shared->abort) return 1;
  const int64_t deadline = shared->deadline_ms;
  return deadline != 0 && NowMs() > deadline ? 1 : 0;
}

// How a connection ended.
enum class Outcome { kStopped, kCannotConnect, kNotAStream, kNoDecoder, kDropped, kEnded };

// Example: 90000 ticks with base 1/90000 gives 1.0 s. NAN marks a missing timestamp, which callers
// test with isnan.
double Seconds(int64_t timestamp, AVRational base) {
  if (timestamp == AV_NOPTS_VALUE) return NAN;
  return double(timestamp) * base.num / base.den;
}

// An index of -1 means the stream has no such track. PlayConnection frees `codec` after the thread
// using it has been joined.
struct Track {
  int index = -1;
  AVCodecContext* codec = nullptr;
  AVRational time_base{1, 1};
};

void VideoThread(Shared& s, Track track, PacketQueue& queue) {
  const FFmpegApi& ff = s.ff;
  AVFrame* frame = ff.av_frame_alloc();
  SwsContext* scaler = nullptr;
  std::vector<uint32_t> pixels;
  bool first = true;
  for (;;) {
    AVPacket* packet = nullptr;
    if (!queue.Pop(&packet, s.abort)) break;
    // Taken before the packet is freed, because av_packet_free nulls `packet`.
    const bool end = packet == nullptr;
    ff.avcodec_send_packet(track.codec, packet);  // null drains the decoder
    if (packet) ff.av_packet_free(&packet);
    while (!s.abort && ff.avcodec_receive_frame(track.codec, frame) == 0) {
      const double pts = Seconds(frame->best_effort_timestamp, track.time_base);
      if (!std::isnan(pts)) {
        const double ahead = pts - s.Clock();
        // The connection's first picture, or a jump of over a second, restarts the wall clock at
        // this picture, so it is shown at once.
        if (first || std::fabs(ahead) > kDiscontinuitySeconds) {
          s.Rebase(pts);
        } else if (ahead < -kLateSeconds) {
          ff.av_frame_unref(frame);
          continue;
        } else {
          // Wait for the picture's time, but never longer than a second: a
          // clock that stalls (sound starved) must not stall the picture.
          const int64_t give_up = NowMs() + 1000;
          while (!s.abort && pts - s.Clock() > 0.002 && NowMs() < give_up) ::Sleep(5);
          // After a full second of waiting, the wall clock restarts at this picture, so the
          // pictures after it are timed from here.
          if (NowMs() >= give_up) s.Rebase(pts);
        }
      }
      // Scale once, to the view, keeping the picture's shape.
      const int src_w = frame->width, src_h = frame->height;
      // Display aspect: width over height, times the sample aspect ratio. Example: 720x576 with
      // SAR 16/15 gives 1.25 × 16/15 ≈ 1.333. max(1, …) avoids a division by zero.
      double aspect = double(src_w) / std::max(1, src_h);
      if (frame->sample_aspect_ratio.num > 0 && frame->sample_aspect_ratio.den > 0) {
        aspect *= double(frame->sample_aspect_ratio.num) / frame->sample_aspect_ratio.den;
      }
      int view_w = s.view_width, view_h = s.view_height;
      // No view size known yet: keep the source size.
      if (view_w <= 0 || view_h <= 0) {
        view_w = src_w;
        view_h = src_h;
      }
      // Fill the width first, and fall back to the full height if the result is too tall. Example:
      // a 1280x720 view at aspect 4/3 gives h 960 > 720, so h = 720 and w = 960.
      int w = view_w, h = int(std::lround(view_w / aspect));
      if (h > view_h) {
        h = view_h;
        w = int(std::lround(view_h * aspect));
      }
      // Never smaller than 2x2 pixels, whatever the view.
      w = std::max(w, 2);
      h = std::max(h, 2);
      // Returns the same context while the sizes and formats match; otherwise it frees it and
      // makes a new one.
      scaler =
          ff.sws_getCachedContext(scaler, src_w, src_h, AVPixelFormat(frame->format), w, h,
                                  AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
      if (scaler && src_w > 0 && src_h > 0) {
        // Resized for every picture, because the presenter may have swapped in a buffer of another
        // size.
        pixels.resize(size_t(w) * h);
        // Packed BGRA in a single plane: 4 bytes a pixel, so the stride is w*4.
        uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(pixels.data()), nullptr, nullptr, nullptr};
        int strides[4] = {w * 4, 0, 0, 0};
        ff.sws_scale(scaler, frame->data, frame->linesize, 0, src_h, planes, strides);
        // Only pictures with a time count, and only while the device reports a clock.
        if (s.audio_ok && !std::isnan(pts)) {
          // How far the picture is from the sound heard with it.
          const double heard = s.audio.Clock();
          if (heard >= 0) {
            const double off = std::fabs(pts - heard);
            ++s.synced;
            if (off > kSyncLimitSeconds) ++s.out_of_sync;
          }
        }
        VideoPicture picture{w, h, &pixels};
        {
          std::lock_guard<std::mutex> lock(s.present_mutex);
          // `abort` is checked under present_mutex, the same lock the destructor takes.
          if (!s.abort && s.options.present) s.options.present(picture);
        }
        // `first` belongs to this thread, which lives for one connection; `played` keeps a
        // kPlaying already posted by the audio thread from being posted again.
        if (first && !s.played.exchange(true)) s.Post(PlayerEvent::kPlaying);
        first = false;
      }
      ff.av_frame_unref(frame);
    }
    if (end) break;
  }
  ff.sws_freeContext(scaler);
  ff.av_frame_free(&frame);
}

// Decodes sound and writes it to the device as interleaved 16-bit stereo at AudioOutput::kRate.
// With video present, the pictures post kPlaying.
void AudioThread(Shared& s, Track track, PacketQueue& queue, bool has_video) {
  const FFmpegApi& ff = s.ff;
  AVFrame* frame = ff.av_frame_alloc();
  SwrContext* resampler = nullptr;
  int in_rate = 0, in_format = -1, in_channels = 0;
  std::vector<int16_t> out;
  double next_pts = NAN;
  for (;;) {
    AVPacket* packet = nullptr;
    if (!queue.Pop(&packet, s.abort)) break;
    const bool end = packet == nullptr;
    ff.avcodec_send_packet(track.codec, packet);
    if (packet) ff.av_packet_free(&packet);
    while (!s.abort && ff.avcodec_receive_frame(track.codec, frame) == 0) {
      if (!has_video && !s.played.exchange(true)) s.Post(PlayerEvent::kPlaying);
      // Without a device, frames are decoded and dropped. Sound alone still paces itself by
      // sleeping until each frame's time.
      if (!s.audio_ok) {
        // No device: sound alone still takes its time, on the wall clock
        // (beside pictures, the pictures set the pace).
        const double pts = Seconds(frame->best_effort_timestamp, track.time_base);
        if (!has_video && !std::isnan(pts)) {
          const double ahead = pts - s.Clock();
          if (std::fabs(ahead) > kDiscontinuitySeconds)
            s.Rebase(pts);
          else if (ahead > 0)
            s.Sleep(int(ahead * 1000));
        }
        ff.av_frame_unref(frame);
        continue;
      }
      // The volume set from the window's thread is applied here, on the next frame after a change.
      if (s.volume_changed.exchange(false)) s.audio.SetVolume(s.volume, s.mute);
      // Rebuilt when the input rate, format or channel count changes. A failed build leaves
      // `resampler` null, so every later frame tries again and is dropped meanwhile.
      if (!resampler || frame->sample_rate != in_rate || frame->format != in_format ||
          frame->ch_layout.nb_channels != in_channels) {
        ff.swr_free(&resampler);
        AVChannelLayout stereo{};
        ff.av_channel_layout_default(&stereo, AudioOutput::kChannels);
        if (ff.swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, AudioOutput::kRate,
                                   &frame->ch_layout, AVSampleFormat(frame->format),
                                   frame->sample_rate, 0, nullptr) < 0 ||
            ff.swr_init(resampler) < 0) {
          ff.swr_free(&resampler);
        }
        ff.av_channel_layout_uninit(&stereo);
        in_rate = frame->sample_rate;
        in_format = frame->format;
        in_channels = frame->ch_layout.nb_channels;
      }
      if (resampler && in_rate > 0) {
        // Output frames scale with the rate ratio, plus 256 for samples the resampler holds back.
        // Example: with kRate twice in_rate, 1024 input samples give room for 2048 + 256.
        const int room = int(int64_t(frame->nb_samples) * AudioOutput::kRate / in_rate) + 256;
        // Counted in int16 values: frames times channels, interleaved.
        out.resize(size_t(room) * AudioOutput::kChannels);
        uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.data())};
        const int made =
            ff.swr_convert(resampler, planes, room,
                           const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        double pts = Seconds(frame->best_effort_timestamp, track.time_base);
        // A frame without a time continues from where the last written one ended, or from 0 if
        // none was written.
        if (std::isnan(pts)) pts = std::isnan(next_pts) ? 0 : next_pts;
        if (made > 0) {
          s.audio.Write(out.data(), made, pts, s.abort);
          // Example: 480 frames at kRate 48000 would move next_pts on by 0.01 s.
          next_pts = pts + double(made) / AudioOutput::kRate;
        }
      }
      ff.av_frame_unref(frame);
    }
    if (end) break;
  }
  ff.swr_free(&resampler);
  ff.av_frame_free(&frame);
}

std::string TrackName(const FFmpegApi& ff, const AVCodecParameters* parameters) {
  return ff.avcodec_get_name(parameters->codec_id);
}

// On failure the context is freed and `track` is left as it was, index -1 included. pkt_timebase
// tells the decoder the unit of the packets' timestamps.
bool OpenDecoder(Shared& s, AVStream* stream, Track* track) {
  const FFmpegApi& ff = s.ff;
  const AVCodec* decoder = ff.avcodec_find_decoder(stream->codecpar->codec_id);
  if (!decoder) return false;
  AVCodecContext* codec = ff.avcodec_alloc_context3(decoder);
  if (!codec) return false;
  if (ff.avcodec_parameters_to_context(codec, stream->codecpar) < 0) {
    ff.avcodec_free_context(&codec);
    return false;
  }
  codec->pkt_timebase = stream->time_base;
  if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
    codec->thread_count = 0;  // one per core
    codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  }
  if (ff.avcodec_open2(codec, decoder, nullptr) < 0) {
    ff.avcodec_free_context(&codec);
    return false;
  }
  track->index = stream->index;
  track->codec = codec;
  track->time_base = stream->time_base;
  return true;
}

// kDropped doubles as "opened", and only then does `*out` receive the context. The 9 s deadline
// covers avformat_open_input and avformat_find_stream_info together, because it is cleared only
// after both.
Outcome Open(Shared& s, AVFormatContext** out) {
  const FFmpegApi& ff = s.ff;
  AVFormatContext* format = ff.avformat_alloc_context();
  if (!format) return Outcome::kCannotConnect;
  format->interrupt_callback.callback = &Interrupt;
  format->interrupt_callback.opaque = &s;
  AVDictionary* options = nullptr;
  ff.av_dict_set(&options, "probesize", kProbeSize, 0);
  ff.av_dict_set(&options, "analyzeduration", kAnalyzeMicroseconds, 0);
  // FFmpeg's own I/O timeout, in microseconds: 10 s.
  ff.av_dict_set(&options, "rw_timeout", "10000000", 0);
  ff.av_dict_set(&options, "user_agent", "ZEVA", 0);
  if (!s.options.proxy.empty()) ff.av_dict_set(&options, "http_proxy", s.options.proxy.c_str(), 0);
  s.deadline_ms = NowMs() + kOpenDeadlineMs;
  int result = ff.avformat_open_input(&format, s.url.c_str(), nullptr, &options);
  ff.av_dict_free(&options);
  if (result < 0) {
    s.deadline_ms = 0;
    // Checked first, so that a stop is never reported as a failure.
    if (s.abort) return Outcome::kStopped;
    // Answers that are not a stream, as against no answer at all.
    if (result == AVERROR_INVALIDDATA || result == AVERROR_DEMUXER_NOT_FOUND ||
        result == AVERROR_PROTOCOL_NOT_FOUND || result == AVERROR_DECODER_NOT_FOUND) {
      return Outcome::kNotAStream;
    }
    return Outcome::kCannotConnect;
  }
  result = ff.avformat_find_stream_info(format, nullptr);
  s.deadline_ms = 0;
  if (s.abort) {
    ff.avformat_close_input(&format);
    return Outcome::kStopped;
  }
  // A failed stream-info probe is accepted as long as some streams were found.
  if (result < 0 && format->nb_streams == 0) {
    ff.avformat_close_input(&format);
    return Outcome::kNotAStream;
  }
  *out = format;
  return Outcome::kDropped;  // opened
}

// One connection: open, pick the tracks, read until it ends.
Outcome PlayConnection(Shared& s) {
  const FFmpegApi& ff = s.ff;
  AVFormatContext* format = nullptr;
  const Outcome opened = Open(s, &format);
  if (opened != Outcome::kDropped) return opened;

  // Picks the first video stream that is not an attached picture and the first audio stream. A
  // failed decoder leaves the index at -1, so a later stream of the same type is tried, and
  // `missing` reads like "video hevc, sound ac3".
  Track video, audio;
  std::string missing, codecs;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    AVStream* stream = format->streams[i];
    const AVMediaType type = stream->codecpar->codec_type;
    if (type == AVMEDIA_TYPE_VIDEO && video.index < 0 &&
        !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      if (!OpenDecoder(s, stream, &video)) {
        missing += (missing.empty() ? "video " : ", video ") + TrackName(ff, stream->codecpar);
      }
    } else if (type == AVMEDIA_TYPE_AUDIO && audio.index < 0) {
      if (!OpenDecoder(s, stream, &audio)) {
        missing += (missing.empty() ? "sound " : ", sound ") + TrackName(ff, stream->codecpar);
      }
    }
  }
  if (video.index >= 0) codecs = TrackName(ff, format->streams[video.index]->codecpar);
  if (audio.index >= 0) {
    codecs += (codecs.empty() ? "" : "+") + TrackName(ff, format->streams[audio.index]->codecpar);
  }
  {
    std::lock_guard<std::mutex> lock(s.info_mutex);
    s.missing = missing;
    s.codecs = codecs;
  }
  if (video.index < 0 && audio.index < 0) {
    ff.avformat_close_input(&format);
    return Outcome::kNoDecoder;
  }
  // Only a stream of known, positive length counts EOF as its end; anything else is a drop.
  const bool finite = format->duration != AV_NOPTS_VALUE && format->duration > 0;

  // The queues live in this frame and are passed by reference; both threads are joined before it
  // returns.
  PacketQueue video_queue(ff, kVideoQueueBytes, kVideoQueuePackets);
  PacketQueue audio_queue(ff, kAudioQueueBytes, kAudioQueuePackets);
  s.audio.Flush();
  std::thread video_thread, audio_thread;
  if (video.index >= 0)
    video_thread = std::thread(VideoThread, std::ref(s), video, std::ref(video_queue));
  if (audio.index >= 0) {
    audio_thread =
        std::thread(AudioThread, std::ref(s), audio, std::ref(audio_queue), video.index >= 0);
  }

  Outcome outcome = Outcome::kDropped;
  for (;;) {
    if (s.abort) {
      outcome = Outcome::kStopped;
      break;
    }
    AVPacket* packet = ff.av_packet_alloc();
    if (!packet) break;
    // A new deadline for every read, cleared as soon as it returns.
    s.deadline_ms = NowMs() + kReadDeadlineMs;
    const int result = ff.av_read_frame(format, packet);
    s.deadline_ms = 0;
    // Nothing to read yet: try again after 10 ms.
    if (result == AVERROR(EAGAIN)) {
      ff.av_packet_free(&packet);
      s.Sleep(10);
      continue;
    }
    if (result < 0) {
      ff.av_packet_free(&packet);
      if (s.abort)
        outcome = Outcome::kStopped;
      else
        outcome = result == AVERROR_EOF && finite ? Outcome::kEnded : Outcome::kDropped;
      break;
    }
    // Push's result is ignored: on stop it frees the packet itself. Packets of other streams are
    // freed here.
    if (packet->stream_index == video.index) {
      video_queue.Push(packet, s.abort);
    } else if (packet->stream_index == audio.index) {
      audio_queue.Push(packet, s.abort);
    } else {
      ff.av_packet_free(&packet);
    }
  }
  // The decoders play out what they hold, then end.
  if (video_thread.joinable()) {
    video_queue.Push(nullptr, s.abort);
    video_thread.join();
  }
  if (audio_thread.joinable()) {
    audio_queue.Push(nullptr, s.abort);
    audio_thread.join();
  }
  // Freed only after both joins, because the threads use these contexts until they end.
  if (video.codec) ff.avcodec_free_context(&video.codec);
  if (audio.codec) ff.avcodec_free_context(&audio.codec);
  ff.avformat_close_input(&format);
  return outcome;
}

// The device is opened once and serves every connection. Taking `s` by value keeps Shared alive
// until this function returns.
void Run(std::shared_ptr<Shared> s) {
  try {
    if (s->options.use_audio && s->audio.Open()) s->audio_ok = true;
    s->Post(PlayerEvent::kConnecting);
    int backoff = kFirstBackoffMs;
    bool ever_played = false;
    while (!s->abort) {
      const int64_t started = NowMs();
      const Outcome outcome = PlayConnection(*s);
      // Stays true once any connection has played.
      ever_played = ever_played || s->played;
      if (s->abort || outcome == Outcome::kStopped) break;
      if (outcome == Outcome::kEnded) {
        s->Post(PlayerEvent::kEnded);
        break;
      }
      // A stream that never played says why and stops; one that played is
      // opened again, for as long as the viewer keeps it.
      if (!ever_played) {
        // A stream that never played maps kNotAStream and kNoDecoder to their events; every other
        // outcome is reported as kCannotConnect.
        s->Post(outcome == Outcome::kNotAStream  ? PlayerEvent::kNotAStream
                : outcome == Outcome::kNoDecoder ? PlayerEvent::kNoDecoder
                                                 : PlayerEvent::kCannotConnect);
        break;
      }
      s->Post(PlayerEvent::kReconnecting);
      s->played = false;  // the next connection's first picture is reported again
      // A connection that lasted over 30 s starts the back-off again at 500 ms; quick drops double
      // it each time.
      if (NowMs() - started > 30000) backoff = kFirstBackoffMs;
      if (!s->Sleep(backoff)) break;
      backoff = std::min(backoff * 2, kMaxBackoffMs);
    }
  } catch (...) {
  }
  // Reached after a caught exception too, so the counter is lowered on every path.
  std::lock_guard<std::mutex> lock(g_threads_mutex);
  --g_threads_running;
  g_threads_done.notify_all();
}

}  // namespace

// The counter is raised before the thread starts, so WaitForStoppedEngines cannot miss it. If the
// thread cannot be created, the raise is undone and kCannotConnect is posted.
PlayerEngine::PlayerEngine(const FFmpegApi& ff, std::string url, PlayerOptions options)
    : shared_(std::make_shared<Shared>(ff, std::move(url), std::move(options))) {
  {
    std::lock_guard<std::mutex> lock(g_threads_mutex);
    ++g_threads_running;
  }
  try {
    std::thread(Run, shared_).detach();
  } catch (...) {
    std::lock_guard<std::mutex> lock(g_threads_mutex);
    --g_threads_running;
    shared_->Post(PlayerEvent::kCannotConnect);
  }
}

// Taking present_mutex waits out a presenter call running on the video thread. The threads finish
// later on the Shared they hold.
PlayerEngine::~PlayerEngine() {
  shared_->abort = true;
  // After this no picture is presented any more.
  std::lock_guard<std::mutex> lock(shared_->present_mutex);
}

// Read by the video thread when it scales its next picture.
void PlayerEngine::SetViewSize(int width, int height) {
  shared_->view_width = width;
  shared_->view_height = height;
}

// The audio thread applies these on its next frame.
void PlayerEngine::SetVolume(int percent, bool mute) {
  shared_->volume = percent;
  shared_->mute = mute;
  shared_->volume_changed = true;
}

int PlayerEngine::volume() const { return shared_->volume; }

bool PlayerEngine::muted() const { return shared_->mute; }

std::string PlayerEngine::missing_tracks() const {
  std::lock_guard<std::mutex> lock(shared_->info_mutex);
  return shared_->missing;
}

std::string PlayerEngine::codecs() const {
  std::lock_guard<std::mutex> lock(shared_->info_mutex);
  return shared_->codecs;
}

bool PlayerEngine::has_audio_device() const { return shared_->audio_ok; }
int64_t PlayerEngine::pictures_timed_by_sound() const { return shared_->synced; }
int64_t PlayerEngine::pictures_out_of_step() const { return shared_->out_of_sync; }

// Returns when the count reaches zero or the time runs out, without telling which.
void PlayerEngine::WaitForStoppedEngines(DWORD timeout_ms) {
  std::unique_lock<std::mutex> lock(g_threads_mutex);
  g_threads_done.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                          [] { return g_threads_running == 0; });
}

}  // namespace zeva
