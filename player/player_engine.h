// One stream played with FFmpeg: opened and read on a thread of its own
// (an interrupt callback ends any network wait at once when stopped),
// decoded on one thread per track, pictures scaled to the view and handed to
// a presenter on the video thread, sound through waveOut, which also clocks
// the pictures (the wall clock when there is no sound). A live stream that
// drops is opened again with a bounded back-off.
//
// The engine tells its window what happens by posting it a message: wparam =
// the generation it was given, lparam = a PlayerEvent. Destroying the engine
// stops it at once; its threads end on their own shortly after.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "player/ffmpeg_api.h"

namespace zeva {

enum class PlayerEvent : int {
  kConnecting,
  kPlaying,        // the first picture (or, without pictures, sound) is out
  kReconnecting,   // the stream dropped; opening it again
  kCannotConnect,  // no connection, no answer, or the server answered an error
  kNotAStream,     // the answer is not a stream we can read
  kNoDecoder,      // no track we can decode
  kEnded,          // a stream of finite length played to its end
};

// One picture, top-down BGRA, already scaled to fit the view.
struct VideoPicture {
  int width = 0;
  int height = 0;
  // The presenter may take the pixels by swapping in a buffer of its own,
  // which the engine then fills with the next picture.
  std::vector<uint32_t>* pixels = nullptr;
};

struct PlayerOptions {
  HWND window = nullptr;
  UINT message = 0;
  uintptr_t generation = 0;
  // Called on the video thread for every picture to show; never after the
  // engine's destructor has returned.
  std::function<void(const VideoPicture&)> present;
  int view_width = 0;
  int view_height = 0;
  int volume = 100;
  bool mute = false;
  bool use_audio = true;
  // "http://host:port" to reach the stream through, or empty.
  std::string proxy;
};

class PlayerEngine {
 public:
  PlayerEngine(const FFmpegApi& ff, std::string url, PlayerOptions options);
  ~PlayerEngine();
  PlayerEngine(const PlayerEngine&) = delete;
  PlayerEngine& operator=(const PlayerEngine&) = delete;

  void SetViewSize(int width, int height);
  void SetVolume(int percent, bool mute);
  // The level and mute the sound is played with (as last set).
  int volume() const;
  bool muted() const;

  // What the stream has that we cannot show or play ("video hevc", …);
  // empty when everything plays.
  std::string missing_tracks() const;
  // The codec names of the tracks being played, "h264+aac" style.
  std::string codecs() const;
  bool has_audio_device() const;
  // Pictures shown while sound played, and those of them more than 80 ms
  // away from the sound heard at the time.
  int64_t pictures_timed_by_sound() const;
  int64_t pictures_out_of_step() const;

  // Waits at most `timeout_ms` for the threads of engines already destroyed
  // (at program end, so that none is cut off inside a DLL being unloaded).
  static void WaitForStoppedEngines(DWORD timeout_ms);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace zeva
