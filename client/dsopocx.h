// CDsopocx: the stream player of the player window, reached by the six
// methods the window calls by dispatch identifier. The player is our own: it
// plays live MJPEG over HTTP (multipart/x-mixed-replace) on a worker thread,
// shows the pictures scaled to the control and the channel title over them,
// shows the logo page (its picture and title) while nothing plays, and says
// in a short text when an address cannot be played or the stream is lost.
#pragma once

#include <windows.h>

#include <memory>

#include "base/text.h"
#include "client/logo_page.h"
#include "client/mjpeg_stream.h"
#include "client/wic_image.h"
#include "framework/window.h"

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

enum class PlayerState { kLogo, kConnecting, kPlaying, kUnplayable, kCannotConnect, kLost };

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

  PlayerState state() const { return state_; }
  const Text& stream_address() const { return stream_address_; }
  const Text& channel_title() const { return channel_title_; }
  const Text& language() const { return language_; }
  const LogoPage& logo_page() const { return logo_page_; }
  bool has_logo_image() const { return !logo_image_.empty(); }
  int frames_shown() const { return frames_shown_; }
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
  LRESULT OnSize(WPARAM, LPARAM);
  LRESULT OnDestroy(WPARAM, LPARAM);

  bool English() const;
  void PaintLogo(HDC dc, const RECT& client);
  void PaintCentredText(HDC dc, const RECT& area, TextView text, COLORREF colour, int height);

  Text language_;
  Text stream_address_;
  Text channel_title_;
  LogoPage logo_page_;
  DecodedImage logo_image_;
  DecodedImage frame_;
  std::unique_ptr<MjpegStream> stream_;
  uintptr_t generation_ = 0;
  PlayerState state_ = PlayerState::kLogo;
  int frames_shown_ = 0;
};

}  // namespace zeva
