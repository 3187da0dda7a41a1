/*
 * Shows one channel's live picture, or a logo page when nothing plays, inside a child window,
 * along with status text, the channel title and a short-lived volume indicator. Each script method
 * and each C++ setter goes through InvokeMethod, and every method it knows ends in StateChanged.
 * StartStream picks the light MJPEG reader for ".mjpg" addresses and the FFmpeg engine for all
 * others. Both post their events to the window with the generation they were started under, and
 * the handlers turn these into a PlayerState. Engine pictures arrive through Present on the
 * engine's thread and are drawn at once, while paint messages are drawn through Paint and Compose
 * on the window's thread. frame_mutex_ guards what both threads read: the frame, the missing
 * tracks, the channel title and the indicator.
 */
#include "client/dsopocx.h"

#include <algorithm>
#include <string>

#include "base/file.h"
#include "framework/gdi.h"
#include "player/ffmpeg_api.h"
#include "player/system_proxy.h"

namespace zeva {
namespace {

// Each event message carries the worker's generation in wparam and the event itself in lparam.
constexpr UINT kStreamEventMessage = WM_APP + 0x51;  // from the MJPEG reader
constexpr UINT kEngineEventMessage = WM_APP + 0x52;  // from the FFmpeg engine
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kStatusColour = RGB(200, 200, 200);
constexpr COLORREF kLogoTextColour = RGB(140, 148, 164);
constexpr COLORREF kIndicatorFill = RGB(20, 22, 28);
constexpr COLORREF kIndicatorAccent = RGB(5, 153, 201);
constexpr COLORREF kIndicatorTrack = RGB(70, 72, 78);

// Only the system's default handling; the control's own messages are listed in the message table
// below.
LRESULT CALLBACK PlayerClassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

// The page's directory: the path cut before its last backslash.
Text DirectoryOf(TextView path) {
  // Either separator cuts, so "C:\pages\logo.html" gives "C:\pages"; a path with neither gives
  // empty text.
  const size_t cut = path.find_last_of(u"\\/");
  return cut == TextView::npos ? Text() : Text(path.substr(0, cut));
}

// A negative height asks for that character height, not that cell height.
Font MakeFont(int height, int weight) {
  return Font(::CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                            CLEARTYPE_QUALITY, FF_SWISS, L"NanumGothic"));
}

// The largest rectangle of the picture's shape inside `area`, centred.
RECT FitInto(const RECT& area, int width, int height) {
  // Example: a 640 x 480 picture in a 640 x 360 area gives h = 480, too tall, so h = 360 and w =
  // 480, centred at {80, 0, 560, 360}. The products are taken in 64 bits so large sizes cannot
  // overflow. Any empty size returns the area unchanged.
  const int aw = area.right - area.left;
  const int ah = area.bottom - area.top;
  if (width <= 0 || height <= 0 || aw <= 0 || ah <= 0) return area;
  int w = aw;
  int h = int(int64_t(aw) * height / width);
  if (h > ah) {
    h = ah;
    w = int(int64_t(ah) * width / height);
  }
  const int x = area.left + (aw - w) / 2;
  const int y = area.top + (ah - h) / 2;
  return RECT{x, y, x + w, y + h};
}

// The service's own test cards are MJPEG: they keep their light reader.
bool IsMjpegAddress(TextView address) {
  // The query or fragment is cut off before the suffix test, so "cam.MJPG?t=1" matches; an address
  // shorter than the suffix never does.
  const size_t query = address.find_first_of(u"?#");
  const TextView path = address.substr(0, query);
  const TextView suffix = u".mjpg";
  return path.size() >= suffix.size() &&
         EqualsFolded(path.substr(path.size() - suffix.size()), suffix);
}

// Addresses the engine may open: the web's and local files, nothing else
// (no device or pipe names from a catalogue).
bool IsStreamScheme(std::string_view url) {
  for (std::string_view scheme : {"http://", "https://", "file:"}) {
    if (url.size() >= scheme.size()) {
      bool same = true;
      for (size_t i = 0; i < scheme.size() && same; ++i) {
        same = char(std::tolower(static_cast<unsigned char>(url[i]))) == scheme[i];
      }
      if (same) return true;
    }
  }
  return false;
}

}  // namespace

bool CDsopocx::RegisterControlClass() {
  // The static makes registration run once per process, however many controls are made, and its
  // result is kept, whether success or failure. A class already registered counts as success.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &PlayerClassProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // No background brush: OnEraseBackground skips erasing, and each paint covers the whole client
    // area.
    wc.hbrBackground = nullptr;
    wc.lpszClassName = L"ZevaStreamPlayer";
    return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

// The fonts are made once: pictures are drawn many times a second, from the
// engine's thread as well as the window's.
CDsopocx::CDsopocx()
    : title_font_(MakeFont(16, FW_BOLD)),
      status_font_(MakeFont(16, FW_NORMAL)),
      logo_font_(MakeFont(15, FW_NORMAL)),
      note_font_(MakeFont(13, FW_NORMAL)),
      indicator_font_(MakeFont(18, FW_BOLD)) {
  RegisterControlClass();
}

CDsopocx::~CDsopocx() {
  // Let go in the body, while the fonts, frame and mutex still exist, since the engine's present
  // callback holds `this`.
  engine_.reset();
  stream_.reset();
}

bool CDsopocx::Create(HWND parent, const RECT& rect, UINT id) {
  return RegisterControlClass() &&
         Window::Create(parent, rect, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, id,
                        L"ZevaStreamPlayer");
}

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(CDsopocx)
  {WM_PAINT, &CDsopocx::OnPaint},
  {WM_PRINTCLIENT, &CDsopocx::OnPrintClient},
  {WM_ERASEBKGND, &CDsopocx::OnEraseBackground},
  {kStreamEventMessage, &CDsopocx::OnStreamEvent},
  {kEngineEventMessage, &CDsopocx::OnEngineEvent},
  {WM_SIZE, &CDsopocx::OnSize},
  {WM_LBUTTONDOWN, &CDsopocx::OnButtonDown},
  {TimerTick(kIndicatorTimer), &CDsopocx::OnIndicatorTimer},
  {WM_DESTROY, &CDsopocx::OnDestroy},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

void CDsopocx::InvokeMethod(int dispatch_id, const Text* argument) {
  // A missing argument reads as empty text, as StopStream and StartStream send none.
  const Text empty;
  const Text& text = argument ? *argument : empty;
  switch (dispatch_id) {
    case kDispSetLogoPage: {
      // Cleared first, so a page that cannot be read leaves no logo rather than the last one.
      logo_page_ = {};
      logo_image_ = {};
      if (const auto html = ReadFileBytes(text)) {
        logo_page_ = ParseLogoPage(*html);
        // The picture's path is taken relative to the page's own directory.
        const Text image = LogoImagePath(DirectoryOf(text), logo_page_.image);
        if (!image.empty()) logo_image_ = DecodeImageFile(image);
      }
      break;
    }
    case kDispSetLanguage:
      language_ = text;
      break;
    case kDispStopStream:
      // The worker is told to stop and its connection closed; it is not
      // waited for.
      engine_.reset();
      stream_.reset();
      // After this, events still queued from the old worker carry a stale generation and are
      // dropped by the handlers.
      ++generation_;
      {
        std::lock_guard<std::mutex> lock(frame_mutex_);
        // Under the lock because Present, LastFrame and Compose read the frame from other threads.
        frame_ = {};
        frame_missing_.clear();
      }
      state_ = PlayerState::kLogo;
      break;
    // Only stored; the address takes effect at the next StartStream.
    case kDispSetStreamAddress:
      stream_address_ = text;
      break;
    case kDispSetChannelTitle: {
      // Under the lock because PaintTitle reads the title while drawing on the engine's thread.
      std::lock_guard<std::mutex> lock(frame_mutex_);
      channel_title_ = text;
      break;
    }
    case kDispStartStream:
      // Any running worker is ended as StopStream does, and the generation is raised before the
      // new worker is made, so the new worker gets the new number.
      engine_.reset();
      stream_.reset();
      {
        std::lock_guard<std::mutex> lock(frame_mutex_);
        frame_ = {};
        frame_missing_.clear();
      }
      state_ = PlayerState::kConnecting;
      ++generation_;
      if (IsMjpegAddress(stream_address_)) {
        stream_ = std::make_unique<MjpegStream>(hwnd(), kStreamEventMessage, generation_,
                                                stream_address_);
      } else {
        StartEngine();
      }
      break;
    default:
      // Unknown ids return before StateChanged, so nothing is redrawn.
      return;
  }
  // Every known method ends here, a language change too, so the status text follows the language.
  StateChanged();
}

void CDsopocx::StateChanged() {
  // Before the window exists, the state is only stored; the first paint shows it.
  if (!IsWindow()) return;
  // The control's text says what it shows, for screen readers and for tools
  // that look at the program from outside.
  const Text status = StatusText();
  // The window text changes only when the status does; the logo and playing states both have empty
  // text.
  if (status != shown_text_) {
    shown_text_ = status;
    SetText(status);
  }
  Invalidate(false);
}

void CDsopocx::SetLogoPage(TextView path) {
  const Text argument(path);
  InvokeMethod(kDispSetLogoPage, &argument);
}
void CDsopocx::SetLanguage(TextView language) {
  const Text argument(language);
  InvokeMethod(kDispSetLanguage, &argument);
}
void CDsopocx::StopStream() { InvokeMethod(kDispStopStream); }
void CDsopocx::SetStreamAddress(TextView address) {
  const Text argument(address);
  InvokeMethod(kDispSetStreamAddress, &argument);
}
void CDsopocx::SetChannelTitle(TextView title) {
  const Text argument(title);
  InvokeMethod(kDispSetChannelTitle, &argument);
}
void CDsopocx::StartStream() { InvokeMethod(kDispStartStream); }

void CDsopocx::StartEngine() {
  const std::string url = Utf16ToUtf8(stream_address_);
  // A refused scheme ends in kUnplayable without loading the libraries, and with no engine every
  // later engine event is dropped.
  if (!IsStreamScheme(url)) {
    state_ = PlayerState::kUnplayable;
    return;
  }
  // A null result means the libraries could not be loaded, and the status then asks for
  // reinstalling.
  const FFmpegApi* ff = LoadFFmpeg();
  if (!ff) {
    state_ = PlayerState::kNoLibraries;
    return;
  }
  PlayerOptions options;
  options.volume = volume_;
  options.mute = mute_;
  options.window = hwnd();
  options.message = kEngineEventMessage;
  options.generation = generation_;
  // Called on the engine's thread for each decoded picture.
  options.present = [this](const VideoPicture& picture) { Present(picture); };
  // Zero size when there is no window yet; OnSize passes later sizes to the engine.
  const RECT client = IsWindow() ? ClientRect() : RECT{};
  options.view_width = client.right - client.left;
  options.view_height = client.bottom - client.top;
  // The way out the service's requests take, as the system's settings say.
  options.proxy = SystemProxyFor(url);
  engine_ = std::make_unique<PlayerEngine>(*ff, url, std::move(options));
}

// The pixels are exchanged, not copied: the picture's buffer gets the previous frame's pixels
// back.
void CDsopocx::Present(const VideoPicture& picture) {
  {
    std::lock_guard<std::mutex> lock(frame_mutex_);
    frame_.width = picture.width;
    frame_.height = picture.height;
    frame_.pixels.swap(*picture.pixels);
  }
  ++frames_shown_;
  // Drawn from here, not through the window's messages: a user interface
  // busy with a service request does not stop the picture.
  if (HDC dc = ::GetDC(hwnd())) {
    // One surface for every picture, made again when the control's size
    // changes; only this thread uses it while an engine runs.
    const RECT client = ClientRect();
    // The surface is sized from right and bottom, which are the width and height when the client
    // rectangle starts at zero.
    if (!present_surface_ || present_surface_->width() != client.right ||
        present_surface_->height() != client.bottom) {
      present_surface_ = std::make_unique<MemoryDC>(dc, client.right, client.bottom);
    }
    if (present_surface_->IsValid()) {
      // The picture is asked for whatever state_ says, since a picture has just arrived.
      Compose(*present_surface_, client, true);
      present_surface_->BlitTo(dc);
    }
    ::ReleaseDC(hwnd(), dc);
  }
}

LRESULT CDsopocx::OnEngineEvent(WPARAM wparam, LPARAM lparam) {
  // Reports of an engine stopped since are late; they change nothing.
  if (!engine_ || wparam != generation_) return 0;
  switch (static_cast<PlayerEvent>(lparam)) {
    case PlayerEvent::kConnecting:
      state_ = PlayerState::kConnecting;
      break;
    case PlayerEvent::kPlaying: {
      std::lock_guard<std::mutex> lock(frame_mutex_);
      // Kept for Compose, which then shows the tracks that cannot be decoded under the picture.
      frame_missing_ = Utf8ToUtf16(engine_->missing_tracks());
      state_ = PlayerState::kPlaying;
      break;
    }
    case PlayerEvent::kReconnecting:
      state_ = PlayerState::kReconnecting;
      break;
    case PlayerEvent::kCannotConnect:
      state_ = PlayerState::kCannotConnect;
      break;
    case PlayerEvent::kNotAStream:
      state_ = PlayerState::kUnplayable;
      break;
    case PlayerEvent::kNoDecoder:
      state_ = PlayerState::kNoDecoder;
      break;
    case PlayerEvent::kEnded:
      state_ = PlayerState::kEnded;
      break;
  }
  StateChanged();
  return 0;
}

Text CDsopocx::MissingTracks() const {
  return engine_ ? Utf8ToUtf16(engine_->missing_tracks()) : Text();
}

std::string CDsopocx::Codecs() const { return engine_ ? engine_->codecs() : std::string(); }

DecodedImage CDsopocx::LastFrame() const {
  std::lock_guard<std::mutex> lock(frame_mutex_);
  return frame_;
}

LRESULT CDsopocx::OnStreamEvent(WPARAM wparam, LPARAM lparam) {
  // Reports of a stream stopped since are late; they change nothing.
  if (!stream_ || wparam != generation_) return 0;
  switch (static_cast<StreamEvent>(lparam)) {
    case StreamEvent::kConnecting:
      state_ = PlayerState::kConnecting;
      break;
    case StreamEvent::kPlaying: {
      DecodedImage image = stream_->TakeFrame();
      // Returning here skips StateChanged, so nothing is redrawn.
      if (image.empty()) return 0;  // an older report; its picture was shown
      {
        std::lock_guard<std::mutex> lock(frame_mutex_);
        frame_ = std::move(image);
      }
      ++frames_shown_;
      state_ = PlayerState::kPlaying;
      break;
    }
    case StreamEvent::kCannotConnect:
      state_ = PlayerState::kCannotConnect;
      break;
    case StreamEvent::kNotAStream:
      state_ = PlayerState::kUnplayable;
      break;
    case StreamEvent::kLost:
      state_ = PlayerState::kLost;
      break;
  }
  StateChanged();
  return 0;
}

// A prefix test: "en" and "en-US" are English, while any other language, the empty one too, gets
// the Korean texts.
bool CDsopocx::English() const { return language_.rfind(u"en", 0) == 0; }

// Empty text for the logo and for a playing picture, so nothing is written over them.
Text CDsopocx::StatusText() const {
  const bool en = English();
  switch (state_) {
    case PlayerState::kLogo:
    case PlayerState::kPlaying:
      return {};
    case PlayerState::kConnecting:
      return en ? u"Connecting..." : u"연결하는 중입니다...";
    case PlayerState::kUnplayable:
      return en ? u"This address cannot be played." : u"이 주소는 재생할 수 없습니다.";
    case PlayerState::kCannotConnect:
      return en ? u"Cannot connect to the channel." : u"채널에 연결할 수 없습니다.";
    case PlayerState::kLost:
      return en ? u"The stream was lost." : u"방송 연결이 끊어졌습니다.";
    case PlayerState::kReconnecting:
      return en ? u"Reconnecting..." : u"다시 연결하는 중입니다...";
    case PlayerState::kNoDecoder: {
      const Text missing = MissingTracks();
      const Text text =
          en ? u"This channel's format cannot be played." : u"이 채널의 형식은 재생할 수 없습니다.";
      // Example: with missing tracks "AC-3" the text ends in " (AC-3)".
      return missing.empty() ? text : text + u" (" + missing + u")";
    }
    case PlayerState::kEnded:
      return en ? u"The broadcast has ended." : u"방송이 끝났습니다.";
    case PlayerState::kNoLibraries:
      return en ? u"The player's libraries are missing or damaged; reinstall ZEVA."
                : u"플레이어 구성 파일이 없거나 손상되었습니다. ZEVA를 다시 설치하세요.";
  }
  return {};
}

void CDsopocx::PaintCentredText(HDC dc, const RECT& area, TextView text, COLORREF colour,
                                const Font& font) {
  SelectScope select(dc, font.Get());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, colour);
  RECT place = area;
  const std::wstring value(WinView(text));
  ::DrawTextW(dc, value.c_str(), int(value.size()), &place,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void CDsopocx::PaintLogo(HDC dc, const RECT& client) {
  // As the page lays itself out: the picture at its own size (smaller when the
  // control is), centred, the title under it.
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  int image_height = 0;
  if (!logo_image_.empty()) {
    // The room is no larger than the image, so the image is never enlarged, and FitInto keeps its
    // shape: a 300 x 100 image in a 200-wide control is drawn at 200 x 66.
    const RECT room{0, 0, std::min(width, logo_image_.width), std::min(height, logo_image_.height)};
    const RECT fitted = FitInto(room, logo_image_.width, logo_image_.height);
    const int w = fitted.right - fitted.left;
    image_height = fitted.bottom - fitted.top;
    const int x = (width - w) / 2;
    // Raised 14 pixels so that the picture and its title together sit near the middle.
    const int y = (height - image_height) / 2 - 14;
    DrawImage(dc, logo_image_, RECT{x, y, x + w, y + image_height});
  }
  const Text& title = logo_page_.title.empty() ? logo_page_.image_alt : logo_page_.title;
  if (!title.empty()) {
    // The bottom of the image plus 8, so the title sits 8 pixels below the picture.
    const int top = height / 2 + image_height / 2 - 14 + 8;
    PaintCentredText(dc, RECT{0, top, width, top + 22}, title, kLogoTextColour, logo_font_);
  }
}

void CDsopocx::PaintTitle(HDC dc, int width) {
  Text title;
  {
    std::lock_guard<std::mutex> lock(frame_mutex_);
    // Copied under the lock and drawn outside it.
    title = channel_title_;
  }
  if (title.empty()) return;
  // The title in the top-left corner, with a shadow so that it reads on any
  // picture.
  SelectScope select(dc, title_font_.Get());
  ::SetBkMode(dc, TRANSPARENT);
  const std::wstring value(WinView(title));
  // The black copy, one pixel right of and below the white one, is drawn first so the white one
  // covers it.
  RECT shadow{11, 9, width - 8, 40};
  ::SetTextColor(dc, kBlack);
  ::DrawTextW(dc, value.c_str(), int(value.size()), &shadow,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  RECT place{10, 8, width - 9, 39};
  ::SetTextColor(dc, RGB(255, 255, 255));
  ::DrawTextW(dc, value.c_str(), int(value.size()), &place,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// Paint shows the picture only while playing; every other state gets its logo or status text.
void CDsopocx::Paint(HDC target) { Compose(target, state_ == PlayerState::kPlaying); }

void CDsopocx::Compose(HDC target, bool picture) {
  const RECT client = ClientRect();
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return;
  // Composed off-screen and copied in one blit, so the target gets only the finished picture.
  MemoryDC surface(target, width, height);
  if (!surface.IsValid()) return;
  Compose(surface, client, picture);
  surface.BlitTo(target);
}

void CDsopocx::Compose(MemoryDC& surface, const RECT& client, bool picture) {
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  // Read once, so every step of this composition sees the same state.
  const PlayerState state = state_;
  bool drawn = false;
  Text missing;
  if (picture) {
    std::lock_guard<std::mutex> lock(frame_mutex_);
    missing = frame_missing_;
    if (!frame_.empty()) {
      // Black only where the picture leaves bars.
      const RECT place = FitInto(client, frame_.width, frame_.height);
      // The four bars are above, below, left and right of the picture; with the 80-pixel side bars
      // of the FitInto example the top and bottom ones are empty.
      FillSolidRect(surface, RECT{0, 0, width, place.top}, kBlack);
      FillSolidRect(surface, RECT{0, place.bottom, width, height}, kBlack);
      FillSolidRect(surface, RECT{0, place.top, place.left, place.bottom}, kBlack);
      FillSolidRect(surface, RECT{place.right, place.top, width, place.bottom}, kBlack);
      DrawImage(surface, frame_, place);
      drawn = true;
    }
  }
  if (!drawn) FillSolidRect(surface, client, kBlack);
  // Without a drawn picture the text is the missing tracks when a picture was asked for, and the
  // status otherwise; with a picture only a note about missing tracks is drawn, near the bottom.
  if (state == PlayerState::kLogo && !picture) {
    PaintLogo(surface, client);
  } else if (!drawn) {
    PaintCentredText(surface, client, picture ? missing : StatusText(), kStatusColour,
                     status_font_);
  } else if (!missing.empty()) {
    // A track we cannot decode: the other one plays, and this says why.
    PaintCentredText(surface, RECT{0, height - 30, width, height - 6},
                     (English() ? u"Cannot play: " : u"재생할 수 없는 트랙: ") + missing,
                     kStatusColour, note_font_);
  }
  // The title is shown everywhere but on the logo screen.
  if (state != PlayerState::kLogo || picture) PaintTitle(surface, width);
  PaintIndicator(surface, client);
}

// ---- volume and the indicator ----

void CDsopocx::SetVolume(int percent, bool mute) {
  // Kept for engines started later, which take the volume and mute through their options.
  volume_ = std::clamp(percent, 0, 100);
  mute_ = mute;
  if (engine_) engine_->SetVolume(volume_, mute_);
}

void CDsopocx::ShowVolume() {
  const bool en = English();
  if (mute_) {
    // A muted indicator draws an empty bar.
    ShowIndicator(en ? u"Muted" : u"소리 끔", 0);
  } else {
    ShowIndicator(Format(en ? u"Volume %d %%" : u"음량 %d %%", volume_), volume_);
  }
}

void CDsopocx::ShowIndicator(TextView text, int level) {
  {
    // Under the lock because PaintIndicator also runs on the engine's thread.
    std::lock_guard<std::mutex> lock(frame_mutex_);
    indicator_ = Text(text);
    indicator_level_ = level;
  }
  if (!IsWindow()) return;
  // Setting the same timer again restarts it, so repeated changes keep the indicator up until one
  // second after the last.
  SetTimer(kIndicatorTimer, 1000);
  Invalidate(false);
}

Text CDsopocx::indicator_text() const {
  std::lock_guard<std::mutex> lock(frame_mutex_);
  return indicator_;
}

RECT CDsopocx::IndicatorRect() const {
  const RECT client = ClientRect();
  // 260 pixels wide, or 20 less than the control when that is narrower, and 44 pixels above the
  // bottom, never above the top.
  const int width = std::min<int>(260, client.right - 20);
  const int height = 50;
  const int left = (client.right - width) / 2;
  // Above the line that names an undecodable track.
  const int top = std::max<int>(0, client.bottom - height - 44);
  return RECT{left, top, left + width, top + height};
}

void CDsopocx::PaintIndicator(HDC dc, const RECT&) {
  Text text;
  int level;
  {
    std::lock_guard<std::mutex> lock(frame_mutex_);
    text = indicator_;
    level = indicator_level_;
  }
  if (text.empty()) return;
  const RECT box = IndicatorRect();
  FillSolidRect(dc, box, kIndicatorFill);
  {
    Brush frame = MakeSolidBrush(kIndicatorAccent);
    ::FrameRect(dc, &box, frame.Get());
  }
  // A negative level means text only, spread over the whole box; for a bar, a 260-wide box gives a
  // 228-pixel track, filled 114 pixels at level 50.
  const bool bar = level >= 0;
  const RECT line{box.left + 10, box.top + (bar ? 5 : 0), box.right - 10,
                  bar ? box.top + 30 : box.bottom};
  PaintCentredText(dc, line, text, RGB(255, 255, 255), indicator_font_);
  if (bar) {
    const RECT track{box.left + 16, box.bottom - 15, box.right - 16, box.bottom - 9};
    FillSolidRect(dc, track, kIndicatorTrack);
    const RECT filled{track.left, track.top,
                      track.left + (track.right - track.left) * std::min(level, 100) / 100,
                      track.bottom};
    FillSolidRect(dc, filled, kIndicatorAccent);
  }
}

LRESULT CDsopocx::OnIndicatorTimer(WPARAM, LPARAM) {
  // Killed at once, so the timer fires only once for each ShowIndicator.
  KillTimer(kIndicatorTimer);
  {
    std::lock_guard<std::mutex> lock(frame_mutex_);
    indicator_.clear();
    // Empty text hides the indicator; -1 is the no-bar level.
    indicator_level_ = -1;
  }
  Invalidate(false);
  return 0;
}

// A click gives the picture the keyboard, for the volume keys; nothing marks
// the focus.
LRESULT CDsopocx::OnButtonDown(WPARAM, LPARAM) {
  ::SetFocus(hwnd());
  return 0;
}

LRESULT CDsopocx::OnPaint(WPARAM, LPARAM) {
  PaintDC dc(hwnd());
  Paint(dc);
  return 0;
}

LRESULT CDsopocx::OnPrintClient(WPARAM wparam, LPARAM) {
  Paint(reinterpret_cast<HDC>(wparam));
  return 0;
}

// Reports the background as erased; each paint covers the whole client area anyway.
LRESULT CDsopocx::OnEraseBackground(WPARAM, LPARAM) { return TRUE; }

LRESULT CDsopocx::OnSize(WPARAM, LPARAM lparam) {
  // The low and high words of lparam are the new client width and height.
  if (engine_) engine_->SetViewSize(LOWORD(lparam), HIWORD(lparam));
  Invalidate(false);
  return Default();
}

LRESULT CDsopocx::OnDestroy(WPARAM, LPARAM) {
  // The timer and the workers end with the window, before the object itself goes.
  KillTimer(kIndicatorTimer);
  engine_.reset();
  stream_.reset();
  return Default();
}

}  // namespace zeva
