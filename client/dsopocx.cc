#include "client/dsopocx.h"

#include <algorithm>
#include <string>

#include "base/file.h"
#include "framework/gdi.h"

namespace zeva {
namespace {

constexpr UINT kStreamEventMessage = WM_APP + 0x51;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kStatusColour = RGB(200, 200, 200);
constexpr COLORREF kLogoTextColour = RGB(140, 148, 164);

LRESULT CALLBACK PlayerClassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

// The page's directory: the path cut before its last backslash.
Text DirectoryOf(TextView path) {
  const size_t cut = path.find_last_of(u"\\/");
  return cut == TextView::npos ? Text() : Text(path.substr(0, cut));
}

Font MakeFont(int height, int weight) {
  return Font(::CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                            CLEARTYPE_QUALITY, FF_SWISS, L"NanumGothic"));
}

// The largest rectangle of the picture's shape inside `area`, centred.
RECT FitInto(const RECT& area, int width, int height) {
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

}  // namespace

bool CDsopocx::RegisterControlClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &PlayerClassProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;
    wc.lpszClassName = L"ZevaStreamPlayer";
    return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

CDsopocx::CDsopocx() { RegisterControlClass(); }

CDsopocx::~CDsopocx() { stream_.reset(); }

bool CDsopocx::Create(HWND parent, const RECT& rect, UINT id) {
  return RegisterControlClass() &&
         Window::Create(parent, rect, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, id,
                        L"ZevaStreamPlayer");
}

ZEVA_BEGIN_MESSAGE_TABLE(CDsopocx)
  {WM_PAINT, &CDsopocx::OnPaint},
  {WM_PRINTCLIENT, &CDsopocx::OnPrintClient},
  {WM_ERASEBKGND, &CDsopocx::OnEraseBackground},
  {kStreamEventMessage, &CDsopocx::OnStreamEvent},
  {WM_SIZE, &CDsopocx::OnSize},
  {WM_DESTROY, &CDsopocx::OnDestroy},
ZEVA_END_MESSAGE_TABLE()

void CDsopocx::InvokeMethod(int dispatch_id, const Text* argument) {
  const Text empty;
  const Text& text = argument ? *argument : empty;
  switch (dispatch_id) {
    case kDispSetLogoPage: {
      logo_page_ = {};
      logo_image_ = {};
      if (const auto html = ReadFileBytes(text)) {
        logo_page_ = ParseLogoPage(*html);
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
      stream_.reset();
      ++generation_;
      frame_ = {};
      state_ = PlayerState::kLogo;
      break;
    case kDispSetStreamAddress:
      stream_address_ = text;
      break;
    case kDispSetChannelTitle:
      channel_title_ = text;
      break;
    case kDispStartStream:
      stream_.reset();
      frame_ = {};
      state_ = PlayerState::kConnecting;
      stream_ = std::make_unique<MjpegStream>(hwnd(), kStreamEventMessage, ++generation_,
                                              stream_address_);
      break;
    default:
      return;
  }
  if (IsWindow()) Invalidate(false);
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

LRESULT CDsopocx::OnStreamEvent(WPARAM wparam, LPARAM lparam) {
  // Reports of a stream stopped since are late; they change nothing.
  if (!stream_ || wparam != generation_) return 0;
  switch (static_cast<StreamEvent>(lparam)) {
    case StreamEvent::kConnecting:
      state_ = PlayerState::kConnecting;
      break;
    case StreamEvent::kPlaying: {
      DecodedImage image = stream_->TakeFrame();
      if (image.empty()) return 0;  // an older report; its picture was shown
      frame_ = std::move(image);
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
  Invalidate(false);
  return 0;
}

bool CDsopocx::English() const { return language_.rfind(u"en", 0) == 0; }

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
  }
  return {};
}

void CDsopocx::PaintCentredText(HDC dc, const RECT& area, TextView text, COLORREF colour,
                                int height) {
  Font font = MakeFont(height, FW_NORMAL);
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
    const RECT room{0, 0, std::min(width, logo_image_.width), std::min(height, logo_image_.height)};
    const RECT fitted = FitInto(room, logo_image_.width, logo_image_.height);
    const int w = fitted.right - fitted.left;
    image_height = fitted.bottom - fitted.top;
    const int x = (width - w) / 2;
    const int y = (height - image_height) / 2 - 14;
    DrawImage(dc, logo_image_, RECT{x, y, x + w, y + image_height});
  }
  const Text& title = logo_page_.title.empty() ? logo_page_.image_alt : logo_page_.title;
  if (!title.empty()) {
    const int top = height / 2 + image_height / 2 - 14 + 8;
    PaintCentredText(dc, RECT{0, top, width, top + 22}, title, kLogoTextColour, 15);
  }
}

void CDsopocx::Paint(HDC target) {
  const RECT client = ClientRect();
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return;
  MemoryDC surface(target, width, height);
  if (!surface.IsValid()) return;
  FillSolidRect(surface, client, kBlack);
  if (state_ == PlayerState::kPlaying && !frame_.empty()) {
    DrawImage(surface, frame_, FitInto(client, frame_.width, frame_.height));
  } else if (state_ == PlayerState::kLogo) {
    PaintLogo(surface, client);
  } else {
    PaintCentredText(surface, client, StatusText(), kStatusColour, 16);
  }
  if (state_ != PlayerState::kLogo && !channel_title_.empty()) {
    // The title in the top-left corner, with a shadow so that it reads on
    // any picture.
    Font font = MakeFont(16, FW_BOLD);
    SelectScope select(surface, font.Get());
    ::SetBkMode(surface, TRANSPARENT);
    const std::wstring title(WinView(channel_title_));
    RECT shadow{11, 9, width - 8, 40};
    ::SetTextColor(surface, kBlack);
    ::DrawTextW(surface, title.c_str(), int(title.size()), &shadow,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    RECT place{10, 8, width - 9, 39};
    ::SetTextColor(surface, RGB(255, 255, 255));
    ::DrawTextW(surface, title.c_str(), int(title.size()), &place,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  surface.BlitTo(target);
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

LRESULT CDsopocx::OnEraseBackground(WPARAM, LPARAM) { return TRUE; }

LRESULT CDsopocx::OnSize(WPARAM, LPARAM) {
  Invalidate(false);
  return Default();
}

LRESULT CDsopocx::OnDestroy(WPARAM, LPARAM) {
  stream_.reset();
  return Default();
}

}  // namespace zeva
