// CDsopocx: the stream player of the player window, reached by the six
// methods the window calls by dispatch identifier. The player is our own:
// live television (HLS, MPEG-TS, MP4 over HTTP or HTTPS) plays through the
// FFmpeg engine of player/, with sound, its pictures presented from the
// engine's own thread; the service's MJPEG test cards (addresses ending in
// .mjpg) are read by a light reader of ours. The control shows the channel
// title over the picture, the logo page (its picture and title) while
// nothing plays, and says in a short text when an address cannot be played,
// the stream is being opened again, or the player's libraries are missing.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "base/text.h"
#include "client/logo_page.h"
#include "client/mjpeg_stream.h"
#include "client/wic_image.h"
#include "framework/gdi.h"
#include "framework/window.h"
#include "player/player_engine.h"

namespace zeva {

// The class identifier the player control has always been known by.
inline constexpr wchar_t kPlayerClassId[] = L"{DF24D5A5-5F13-4B79-976C-922C941C505A}";

enum PlayerDispatchId : int {
  kDispSetStreamAddress = 11,
  kDispSetChannelTitle = 21,
  kDispSetLanguage = 61,
  kDispStartStream = 100,
  kDispStopStream = 101,
  kDispSetLogoPage = 115,
};

enum class PlayerState {
  kLogo,
  kConnecting,
  kPlaying,
  kUnplayable,
  kCannotConnect,
  kLost,
  kReconnecting,
  kNoDecoder,
  kEnded,
  kNoLibraries,
};

class CDsopocx : public Window {
 public:
  // The window class the player window's template names for control 1001.
  static bool RegisterControlClass();

  CDsopocx();
  ~CDsopocx() override;

  // Creates the control as a child window (when no template made it).
  bool Create(HWND parent, const RECT& rect, UINT id);

  // A method call by dispatch identifier, as on the control's dispatch
  // interface; `argument` is the one text argument, when the method has one.
  // Unknown identifiers do nothing.
  void InvokeMethod(int dispatch_id, const Text* argument = nullptr);

  void SetLogoPage(TextView path);
  void SetLanguage(TextView language);
  void StopStream();
  void SetStreamAddress(TextView address);
  void SetChannelTitle(TextView title);
  void StartStream();

  // The sound's level in percent (0-100) and mute: given to the stream
  // playing now and to every one started after.
  void SetVolume(int percent, bool mute);
  int volume() const { return volume_; }
  bool muted() const { return mute_; }
  // Shows the volume over the picture for a moment.
  void ShowVolume();
  // A short text over the picture for about a second; `level` (0-100) adds a
  // bar under it, -1 none. A new one replaces the one shown.
  void ShowIndicator(TextView text, int level = -1);
  // The indicator's text while one is shown, else empty.
  Text indicator_text() const;
  // Where the indicator is drawn, in client coordinates.
  RECT IndicatorRect() const;

  PlayerState state() const { return state_; }
  // What the playing stream has that cannot be shown or heard ("video
  // hevc"); empty when everything plays.
  Text MissingTracks() const;
  // The codecs of the tracks being played ("h264+aac"); empty for MJPEG.
  std::string Codecs() const;
  bool has_audio_device() const { return engine_ && engine_->has_audio_device(); }
  // The engine, while one plays (for its figures).
  const PlayerEngine* engine() const { return engine_.get(); }
  const Text& stream_address() const { return stream_address_; }
  const Text& channel_title() const { return channel_title_; }
  const Text& language() const { return language_; }
  const LogoPage& logo_page() const { return logo_page_; }
  bool has_logo_image() const { return !logo_image_.empty(); }
  int frames_shown() const { return frames_shown_; }
  // The picture shown last, as shown (empty when none).
  DecodedImage LastFrame() const;
  // The text shown for the current state; empty while pictures play.
  Text StatusText() const;

  // Paints the control into `dc` (client coordinates), as WM_PAINT does.
  void Paint(HDC dc);

 protected:
  ZEVA_MESSAGE_TABLE(CDsopocx, Window);

 private:
  LRESULT OnPaint(WPARAM, LPARAM);
  LRESULT OnPrintClient(WPARAM, LPARAM);
  LRESULT OnEraseBackground(WPARAM, LPARAM);
  LRESULT OnStreamEvent(WPARAM, LPARAM);
  LRESULT OnEngineEvent(WPARAM, LPARAM);
  LRESULT OnSize(WPARAM, LPARAM);
  LRESULT OnButtonDown(WPARAM, LPARAM);
  LRESULT OnIndicatorTimer(WPARAM, LPARAM);
  LRESULT OnDestroy(WPARAM, LPARAM);

  static constexpr UINT_PTR kIndicatorTimer = 0x0517;

  bool English() const;
  void PaintIndicator(HDC dc, const RECT& client);
  void PaintLogo(HDC dc, const RECT& client);
  void PaintTitle(HDC dc, int width);
  // Draws the control; `picture`: the current picture rather than the state.
  void Compose(HDC dc, bool picture);
  void Compose(MemoryDC& surface, const RECT& client, bool picture);
  void StartEngine();
  // After every change of state: the window's text and a repaint.
  void StateChanged();
  // On the engine's video thread: keeps the picture and draws it at once.
  void Present(const VideoPicture& picture);
  void PaintCentredText(HDC dc, const RECT& area, TextView text, COLORREF colour, const Font& font);

  const Font title_font_, status_font_, logo_font_, note_font_, indicator_font_;
  std::unique_ptr<MemoryDC> present_surface_;  // the engine's thread draws here
  Text shown_text_;                            // the window text, the status shown
  Text language_;
  Text stream_address_;
  Text channel_title_;
  LogoPage logo_page_;
  DecodedImage logo_image_;
  mutable std::mutex frame_mutex_;  // the engine's video thread writes frame_
  DecodedImage frame_;
  Text frame_missing_;  // what the picture's stream cannot play
  std::unique_ptr<MjpegStream> stream_;
  std::unique_ptr<PlayerEngine> engine_;
  uintptr_t generation_ = 0;
  int volume_ = 100;
  bool mute_ = false;
  Text indicator_;  // under frame_mutex_: the engine's thread draws it
  int indicator_level_ = -1;
  std::atomic<PlayerState> state_{PlayerState::kLogo};
  std::atomic<int> frames_shown_{0};
};

}  // namespace zeva
