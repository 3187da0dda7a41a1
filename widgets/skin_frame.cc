/*
 * Draws a window's caption, caption buttons and borders from skin bitmaps, and takes over the
 * mouse handling that the system frame would otherwise do. Attach hooks the window and reads the
 * caption height from the "UL_N" band. HookMessage sends each message to a handler. PaintFrame
 * draws the frame and records each caption item's rectangle in window and in screen coordinates in
 * items_. ItemAt hit-tests those rectangles to redraw items as hovered or pressed and to act on
 * press or release. Dragging and resizing use timers that poll the cursor and move or size the
 * window relative to anchor_ and saved_rect_, which the press and each tick refresh.
 */
#include "widgets/skin_frame.h"

#include <windowsx.h>

#include "base/text.h"
#include "framework/bitmap.h"
#include "framework/gdi.h"

namespace zeva {
namespace {

// Undocumented messages with which the system asks whether to paint a themed
// caption; 0x85 tells it not to.
constexpr UINT kThemeCaptionMessageA = 0xAE;
constexpr UINT kThemeCaptionMessageB = 0xAF;
constexpr LRESULT kNoThemedCaption = 0x85;

constexpr int kCaptionStrip = 25;   // the top pixels of the window that count as caption
constexpr int kMinimumWidth = 300;  // cursor distance from the left edge while resizing
constexpr int kMinimumHeight = 200;
constexpr UINT kTimerPeriodMs = 20;

// The file is read from disk on every call, so nothing is cached between draws. Callers test the
// returned bitmap before drawing with it.
Bitmap LoadSkinElement(const std::wstring& name) {
  std::wstring path = L"skin//" + name + L".bmp";
  return LoadBitmapFile(FromWin(path));
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The rectangle is half-open: a point with x equal to right or y equal to bottom is outside. A
// zero-initialised rectangle therefore contains no point.
bool Contains(int left, int top, int right, int bottom, POINT p) {
  return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
}

bool Contains(const RECT& r, POINT p) { return Contains(r.left, r.top, r.right, r.bottom, p); }

// The argument is taken by value, so the caller's rectangle is left as it was and the shifted copy
// is returned.
RECT Offset(RECT r, int dx, int dy) {
  ::OffsetRect(&r, dx, dy);
  return r;
}

// Hit-test codes of the system's own caption boxes.
bool IsCaptionBoxCode(WPARAM code) {
  return code == HTMINBUTTON || code == HTMAXBUTTON || code == HTCLOSE;
}

// Codes whose default press handling would start the system's move loop or
// open the system menu, painting the system's caption over the skin.
bool IsSystemCaptionCode(WPARAM code) {
  return code == HTCAPTION || code == HTSYSMENU || IsCaptionBoxCode(code);
}

// Maps the enum to its slot in items_. The eight values 0 to 7 match kCaptionItemCount.
size_t Index(CaptionItem item) { return static_cast<size_t>(item); }

}  // namespace

// owner may be null. Every call made through owner_ is guarded.
CSkinFrame::CSkinFrame(SkinFrameKind kind, SkinFrameOwner* owner) : kind_(kind), owner_(owner) {}

CSkinFrame::~CSkinFrame() { Detach(); }

// Detaching first means a second Attach unhooks the previous window before this one is hooked.
void CSkinFrame::Attach(Window& window) {
  Detach();
  window_ = &window;
  window.AddMessageHook(this);
  // For example, a band 28 pixels tall gives caption_value_ 24. A missing band gives the fallback
  // 28 minus 4, which is also 24.
  Bitmap band = LoadSkinElement(L"UL_N");
  SIZE size = BitmapSize(band.Get());
  // Without the band the frame still needs a caption the buttons fit in.
  caption_value_ = (band ? size.cy : kFallbackCaptionHeight) - 4;
}

// Clearing window_ makes a second call, including the one in the destructor, do nothing.
void CSkinFrame::Detach() {
  if (window_) window_->RemoveMessageHook(this);
  window_ = nullptr;
}

RECT CSkinFrame::ItemWindowRect(CaptionItem item) const { return items_[Index(item)].window; }

RECT CSkinFrame::ItemScreenRect(CaptionItem item) const { return items_[Index(item)].screen; }

void CSkinFrame::SetCursorSource(CursorSource source) { cursor_source_ = std::move(source); }

// A cursor source set with SetCursorSource replaces the real cursor position for the timers.
POINT CSkinFrame::Cursor() const {
  if (cursor_source_) return cursor_source_();
  POINT p{};
  ::GetCursorPos(&p);
  return p;
}

bool CSkinFrame::Maximised() const { return hwnd() && ::IsZoomed(hwnd()); }

// The owner's answer takes precedence. Without an owner, the extended-style bit of the attached
// window is read, and the result is false when no window is attached.
bool CSkinFrame::Topmost() const {
  if (owner_) return owner_->IsTopmost();
  return hwnd() && (::GetWindowLongPtrW(hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// The state character is appended to the base name. For example, kMax in a maximised window with
// state '2' gives "BTN_NOM2". The code uses '1' for normal, '2' for hovered and '3' for pressed.
std::wstring CSkinFrame::ItemName(CaptionItem item, char state) const {
  std::wstring name;
  switch (item) {
    case CaptionItem::kAuto:
      name = L"BTN_AUTO";
      break;
    case CaptionItem::kFeedback:
      name = L"BTN_FEEDBACK";
      break;
    case CaptionItem::kHome:
      name = L"BTN_HOME";
      break;
    case CaptionItem::kTop:
      name = Topmost() ? L"BTN_NOMAL" : L"BTN_TOP";
      break;
    case CaptionItem::kSeparator:
      return L"BTN_SEP";  // one image, no states
    case CaptionItem::kMin:
      name = L"BTN_MIN";
      break;
    case CaptionItem::kMax:
      name = Maximised() ? L"BTN_NOM" : L"BTN_MAX";
      break;
    case CaptionItem::kClose:
      name = L"BTN_CLS";
      break;
  }
  name += static_cast<wchar_t>(state);
  return name;
}

// The rectangle is recorded in last_drawn_ and returned. Callers chain items by using its right
// edge as the next item's x.
RECT CSkinFrame::DrawElement(HDC dc, const std::wstring& name, int x, int y) {
  Bitmap image = LoadSkinElement(name);
  SIZE size = BitmapSize(image.Get());
  // A missing element is skipped and takes no room.
  if (image) CopyBitmap(dc, x, y, size.cx, size.cy, image.Get());
  last_drawn_ = RECT{x, y, x + size.cx, y + size.cy};
  return last_drawn_;
}

// Here x is the right edge. The image ends at x and extends to its left, which is how the right
// cap is put flush with the window's edge.
RECT CSkinFrame::DrawElementRightAligned(HDC dc, const std::wstring& name, int x, int y) {
  Bitmap image = LoadSkinElement(name);
  SIZE size = BitmapSize(image.Get());
  if (image) CopyBitmap(dc, x - size.cx, y, size.cx, size.cy, image.Get());
  last_drawn_ = RECT{x - size.cx, y, x, y + size.cy};
  return last_drawn_;
}

// Example: an area 10 wide with an image 4 wide gets full copies at offsets 0 and 4, then a
// 2-pixel strip at 8.
void CSkinFrame::TileElement(HDC dc, const std::wstring& name, const RECT& area) {
  Bitmap image = LoadSkinElement(name);
  SIZE size = BitmapSize(image.Get());
  if (!image || size.cx <= 0 || size.cy <= 0) return;
  // Whole copies where they fit; the strips left at the right and the bottom
  // take the top-left part of the image, so the area is covered exactly.
  for (int y = area.top; y < area.bottom; y += size.cy) {
    int h = area.bottom - y < size.cy ? area.bottom - y : size.cy;
    for (int x = area.left; x < area.right; x += size.cx) {
      int w = area.right - x < size.cx ? area.right - x : size.cx;
      CopyBitmap(dc, x, y, w, h, image.Get());
    }
  }
}

// Each item is drawn at y = 2. Its screen rectangle is its window rectangle offset by
// window_rect_, so window_rect_ must already hold the window's current position.
void CSkinFrame::DrawCaptionItems(HDC dc, int width, const CaptionItem* hovered,
                                  bool with_separator) {
  auto place = [&](CaptionItem item, int x) {
    char state = hovered && *hovered == item ? '2' : '1';
    RECT drawn = DrawElement(dc, ItemName(item, state), x, 2);
    items_[Index(item)].window = drawn;
    items_[Index(item)].screen = Offset(drawn, window_rect_.left, window_rect_.top);
  };
  // With w = 800, the client items start at x = 646, 667, 688 and 709, the separator at 730 and
  // minimise at 732. Maximise and close each follow the right edge of the item before them.
  const int w = width;
  if (client()) {
    place(CaptionItem::kAuto, w - 154);
    place(CaptionItem::kFeedback, w - 133);
    place(CaptionItem::kHome, w - 112);
    place(CaptionItem::kTop, w - 91);
    if (with_separator) place(CaptionItem::kSeparator, w - 70);
    place(CaptionItem::kMin, w - 68);
    // Chaining on the stored right edge keeps minimise, maximise and close contiguous whatever
    // their image widths.
    place(CaptionItem::kMax, items_[Index(CaptionItem::kMin)].window.right);
    place(CaptionItem::kClose, items_[Index(CaptionItem::kMax)].window.right);
  } else {
    place(CaptionItem::kMin, w - 50);
    place(CaptionItem::kClose, items_[Index(CaptionItem::kMin)].window.right);
  }
}

// window_rect_ is refreshed first because DrawCaptionItems derives every item's screen rectangle
// from it.
void CSkinFrame::PaintFrame(HDC dc) {
  if (!hwnd()) return;
  ::GetWindowRect(hwnd(), &window_rect_);
  const int w = Width(window_rect_);
  const int h = Height(window_rect_);

  RECT left_cap = DrawElement(dc, client() ? L"C2_N" : L"CA_N", 0, 0);
  RECT right_cap = DrawElementRightAligned(dc, L"C1_N", w, 0);

  Bitmap band = LoadSkinElement(L"UL_N");
  SIZE band_size = BitmapSize(band.Get());
  // Without the band, caption_value_ + 4 gives back the fallback caption height.
  const int ch = band ? band_size.cy : caption_value_ + 4;
  if (band) {
    // The band fills the gap between the two caps. The last copy is clipped at the right cap's
    // left edge.
    for (int x = left_cap.right; x < right_cap.left; x += band_size.cx) {
      int piece = right_cap.left - x < band_size.cx ? right_cap.left - x : band_size.cx;
      CopyBitmap(dc, x, 0, piece, band_size.cy, band.Get());
    }
  }

  DrawCaptionItems(dc, w, nullptr, true);

  // The side borders are 4 pixels wide and start below the caption. The bottom strip is 4 pixels
  // high. The "BB" element is then drawn again at both bottom corners.
  TileElement(dc, L"dd", RECT{0, ch, 4, h + ch});
  TileElement(dc, L"dd", RECT{w - 4, ch, w, h + ch});
  TileElement(dc, L"BB", RECT{0, h - 4, w, h});
  DrawElement(dc, L"BB", 0, h - 4);
  DrawElement(dc, L"BB", w - 4, h - 4);
}

// The item is redrawn at its recorded top-left in the new state. Its rectangles are recorded
// again, because the new image may differ in size.
void CSkinFrame::DrawItemState(CaptionItem item, char state) {
  if (!hwnd()) return;
  const RECT& at = items_[Index(item)].window;
  WindowDC dc(hwnd());
  RECT drawn = DrawElement(dc, ItemName(item, state), at.left, at.top);
  items_[Index(item)].window = drawn;
  items_[Index(item)].screen = Offset(drawn, window_rect_.left, window_rect_.top);
}

// For example, a move of 10 pixels to the right shifts every item's screen rectangle by 10, while
// window_rect_ keeps the size from the last paint.
void CSkinFrame::UpdateScreenRects() {
  if (!hwnd()) return;
  // Only the position changes here; the item rectangles follow at the next paint.
  RECT now{};
  ::GetWindowRect(hwnd(), &now);
  window_rect_ =
      RECT{now.left, now.top, now.left + Width(window_rect_), now.top + Height(window_rect_)};
  for (ItemPlace& place : items_) place.screen = Offset(place.window, now.left, now.top);
}

// Close is tested first. The separator is never reported. Items that have not been drawn yet still
// have zero rectangles, so they are never hit.
bool CSkinFrame::ItemAt(POINT screen, CaptionItem* item) const {
  static constexpr CaptionItem kClientItems[] = {
      CaptionItem::kClose, CaptionItem::kMin,      CaptionItem::kMax, CaptionItem::kTop,
      CaptionItem::kHome,  CaptionItem::kFeedback, CaptionItem::kAuto};
  static constexpr CaptionItem kUpdaterItems[] = {CaptionItem::kClose, CaptionItem::kMin};
  auto test = [&](const CaptionItem* begin, const CaptionItem* end) {
    for (const CaptionItem* it = begin; it != end; ++it) {
      if (Contains(items_[Index(*it)].screen, screen)) {
        *item = *it;
        return true;
      }
    }
    return false;
  };
  return client() ? test(std::begin(kClientItems), std::end(kClientItems))
                  : test(std::begin(kUpdaterItems), std::end(kUpdaterItems));
}

// above extends the strip upward. The release handler passes 1, so a point one pixel above the
// window still counts as on the caption.
bool CSkinFrame::InCaptionStrip(POINT screen, int above) const {
  if (!hwnd()) return false;
  RECT r{};
  ::GetWindowRect(hwnd(), &r);
  return screen.x >= r.left && screen.x < r.right && screen.y >= r.top - above &&
         screen.y < r.top + kCaptionStrip;
}

// Example: the point (R-1, B-1) matches only the corner region, so the mode is kModeCorner. The
// point (R-7, B-1) matches both the corner and the bottom edge, and the bottom edge wins. A point
// outside all four regions leaves the previous mode as it was.
void CSkinFrame::SetModeFromRegions(POINT p) {
  RECT r{};
  ::GetWindowRect(hwnd(), &r);
  const int L = r.left, T = r.top, R = r.right, B = r.bottom;
  // Tested in this order; a later region wins over an earlier one.
  if (Contains(L, T + 25, R - 2, B - 2, p)) cursor_mode_ = kModeInside;
  if (Contains(R - 3, T + 30, R, B - 10, p)) cursor_mode_ = kModeRightEdge;
  if (Contains(R - 10, B - 10, R, B, p)) cursor_mode_ = kModeCorner;
  if (Contains(L, B - 3, R - 5, B, p)) cursor_mode_ = kModeBottomEdge;
}

// All four ids are killed whichever one is running. Killing an id that is not running has no
// effect.
void CSkinFrame::StopTimers() {
  if (!hwnd()) return;
  for (UINT_PTR id : {kDragTimer, kRightEdgeTimer, kBottomEdgeTimer, kCornerTimer}) {
    ::KillTimer(hwnd(), id);
  }
  dragging_ = false;
}

// Only close, minimise and maximise act on release. Maximise acts only in the client's window,
// toggling between restore and maximise.
void CSkinFrame::ActOnRelease(POINT screen) {
  CaptionItem item;
  if (!ItemAt(screen, &item)) return;
  HWND window = hwnd();
  switch (item) {
    case CaptionItem::kClose:
      ::SendMessageW(window, WM_CLOSE, 0, 0);
      break;
    case CaptionItem::kMin:
      ::SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      break;
    case CaptionItem::kMax:
      if (client()) {
        ::SendMessageW(window, WM_SYSCOMMAND, ::IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE, 0);
      }
      break;
    default:
      break;  // the other buttons act on the press
  }
}

// In the client's window, anchor_ and saved_rect_ follow the cursor on every non-client move.
LRESULT CSkinFrame::OnNcMouseMove(WPARAM wparam, LPARAM lparam) {
  const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  if (client()) {
    anchor_ = p;
    ::GetWindowRect(hwnd(), &saved_rect_);
  }
  if (InCaptionStrip(p, 0)) {
    if (client()) cursor_mode_ = kModeCaption;
    // Hovering can come before the first paint. The window rectangle is fetched in that case so
    // the item width and screen rectangles have a base.
    if (::IsRectEmpty(&window_rect_)) ::GetWindowRect(hwnd(), &window_rect_);
    CaptionItem hovered;
    bool on_item = ItemAt(p, &hovered);
    {
      WindowDC dc(hwnd());
      // The separator is left as drawn (false). The hovered item gets state '2' and every other
      // item gets '1'.
      DrawCaptionItems(dc, Width(window_rect_), on_item ? &hovered : nullptr, false);
    }
    ::UpdateWindow(hwnd());
  }
  if (client()) SetModeFromRegions(p);
  // The system must not hot-track caption boxes it does not draw.
  if (IsCaptionBoxCode(wparam)) return window_->DefaultWith(WM_NCMOUSEMOVE, HTCAPTION, lparam);
  return window_->DefaultWith(WM_NCMOUSEMOVE, wparam, lparam);
}

// In the client's window, capture is taken on every non-client press so the release arrives here.
LRESULT CSkinFrame::OnNcLButtonDown(WPARAM wparam, LPARAM lparam) {
  const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  HWND window = hwnd();
  auto start_timer = [&](UINT_PTR id) {
    anchor_ = p;
    ::GetWindowRect(window, &saved_rect_);
    ::SetTimer(window, id, kTimerPeriodMs, nullptr);
  };
  auto start_drag = [&] {
    ::SetCapture(window);
    start_timer(kDragTimer);
    dragging_ = true;
  };

  if (client()) {
    ::SetCapture(window);
    if (InCaptionStrip(p, 0)) {
      CaptionItem item;
      // A caption press that hits no item starts the frame's own drag instead of the system's move
      // loop.
      if (!ItemAt(p, &item)) {
        start_drag();
      } else {
        switch (item) {
          case CaptionItem::kClose:
          case CaptionItem::kMin:
          case CaptionItem::kMax:
            DrawItemState(item, '3');  // these act on the release
            break;
          case CaptionItem::kTop: {
            // The pressed image is the one of the state being entered.
            bool was_topmost = Topmost();
            const RECT at = items_[Index(item)].window;
            {
              WindowDC dc(window);
              DrawElement(dc, was_topmost ? L"BTN_TOP3" : L"BTN_NOMAL3", at.left, at.top);
            }
            if (owner_) {
              if (was_topmost) {
                owner_->ClearTopmost();
              } else {
                owner_->SetTopmost();
              }
            }
            break;
          }
          case CaptionItem::kHome:
            DrawItemState(item, '3');
            if (owner_) owner_->OpenHomePage();
            break;
          case CaptionItem::kFeedback:
            DrawItemState(item, '3');
            if (owner_) owner_->OpenFeedbackPage();
            break;
          case CaptionItem::kAuto:
            DrawItemState(item, '3');
            if (owner_) owner_->StartUpdater();
            break;
          case CaptionItem::kSeparator:
            break;
        }
      }
      // The owner callbacks may destroy the window. Nothing below may touch it in that case.
      if (!::IsWindow(window)) return 0;
      // The system's default handling is skipped while the window is maximised and for caption and
      // system-box codes, so it never starts its move loop or system menu.
      if (!::IsZoomed(window) && !IsSystemCaptionCode(wparam)) {
        window_->DefaultWith(WM_NCLBUTTONDOWN, wparam, lparam);
      }
    }
    RECT r{};
    ::GetWindowRect(window, &r);
    // The corner is tested before the edges, so a press in the bottom-right 10×10 square resizes
    // both dimensions.
    if (Contains(r.right - 10, r.bottom - 10, r.right, r.bottom, p)) {
      start_timer(kCornerTimer);
    } else if (Contains(r.right - 3, r.top + 30, r.right, r.bottom - 10, p)) {
      start_timer(kRightEdgeTimer);
    } else if (Contains(r.left, r.bottom - 3, r.right - 5, r.bottom, p)) {
      start_timer(kBottomEdgeTimer);
    }
    return 0;
  }

  // Updater window.
  CaptionItem item;
  // In the updater, a button is only drawn pressed here; its action runs on release. A caption
  // drag starts only while the window is not maximised.
  if (ItemAt(p, &item)) {
    DrawItemState(item, '3');
  } else if (InCaptionStrip(p, 0) && !::IsZoomed(window)) {
    start_drag();
  }
  if (!::IsZoomed(window) && !IsSystemCaptionCode(wparam)) {
    return window_->DefaultWith(WM_NCLBUTTONDOWN, wparam, lparam);
  }
  return 0;
}

LRESULT CSkinFrame::OnNcLButtonUp(WPARAM wparam, LPARAM lparam) {
  const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  // In the client's window, an action needs the release to be on the caption strip, allowing 1
  // pixel above it. In the updater, ActOnRelease's own hit test decides.
  bool act = client() ? InCaptionStrip(p, 1) : true;
  // Timers and capture go first: the action may close the window.
  if (client() || dragging_) {
    ::ReleaseCapture();
    StopTimers();
  }
  if (act) ActOnRelease(p);
  return 0;
}

LRESULT CSkinFrame::OnLButtonUp(WPARAM wparam, LPARAM lparam) {
  POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  ::ClientToScreen(hwnd(), &p);
  // The point has been converted to screen coordinates, because item and strip tests use screen
  // coordinates.
  bool act = InCaptionStrip(p, 0);
  ::ReleaseCapture();
  StopTimers();
  if (act) ActOnRelease(p);
  // The action may have closed the window, so the default handler is reached only while it still
  // exists.
  if (!::IsWindow(hwnd())) return 0;
  if (client()) {
    cursor_mode_ = kModeNone;
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
  }
  return window_->DefaultWith(WM_LBUTTONUP, wparam, lparam);
}

// Example: with caption_value_ 24, window points from (2,2) to (27,27) report HTCAPTION, which
// covers the corner where a window-menu icon would sit.
LRESULT CSkinFrame::OnNcHitTest(WPARAM wparam, LPARAM lparam) {
  const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  RECT r{};
  ::GetWindowRect(hwnd(), &r);
  const POINT in_window{p.x - r.left, p.y - r.top};
  // The corner where the system would put its window-menu icon.
  if (Contains(2, 2, caption_value_ + 4, caption_value_ + 4, in_window)) return HTCAPTION;
  // Returning the system's box codes makes the default handling treat these skin buttons as
  // caption boxes. OnNcMouseMove turns the codes back into HTCAPTION.
  if (Contains(items_[Index(CaptionItem::kMin)].screen, p)) return HTMINBUTTON;
  if (Contains(items_[Index(CaptionItem::kMax)].screen, p)) return HTMAXBUTTON;
  if (Contains(items_[Index(CaptionItem::kClose)].screen, p)) return HTCLOSE;
  return window_->DefaultWith(WM_NCHITTEST, wparam, lparam);
}

// kModeCaption and kModeInside fall through to the arrow cursor.
LRESULT CSkinFrame::OnSetCursor() {
  LPCWSTR shape = IDC_ARROW;
  if (cursor_mode_ == kModeRightEdge) shape = IDC_SIZEWE;
  if (cursor_mode_ == kModeBottomEdge) shape = IDC_SIZENS;
  if (cursor_mode_ == kModeCorner) shape = IDC_SIZENWSE;
  ::SetCursor(::LoadCursorW(nullptr, shape));
  return TRUE;
}

// Each tick reads the cursor and the window rectangle afresh, then re-anchors. Each move or resize
// therefore applies only the cursor movement since the previous tick.
void CSkinFrame::OnTimer(UINT_PTR id) {
  HWND window = hwnd();
  RECT r{};
  ::GetWindowRect(window, &r);
  const POINT p = Cursor();
  constexpr UINT kFlags = SWP_NOZORDER | SWP_NOACTIVATE;
  auto bring_up_to_date = [&] {
    anchor_ = p;
    ::GetWindowRect(window, &saved_rect_);
  };
  switch (id) {
    // Example: saved left 100, anchor x 500 and cursor x 530 give a new left of 130. Dragging does
    // not invalidate the window.
    case kDragTimer:
      if (::IsZoomed(window)) return;
      ::SetWindowPos(window, nullptr, saved_rect_.left + p.x - anchor_.x,
                     saved_rect_.top + p.y - anchor_.y, 0, 0, kFlags | SWP_NOSIZE);
      bring_up_to_date();
      return;
    // Example: with the left edge at 100, a cursor at x 390 is not beyond 100 + 300, so the width
    // is left unchanged.
    case kRightEdgeTimer:
      if (p.x <= r.left + kMinimumWidth) return;
      ::SetWindowPos(window, nullptr, 0, 0, Width(r) + p.x - anchor_.x, Height(r),
                     kFlags | SWP_NOMOVE);
      break;
    case kBottomEdgeTimer:
      if (p.y <= r.top + kMinimumHeight) return;
      ::SetWindowPos(window, nullptr, 0, 0, Width(r), Height(r) + p.y - anchor_.y,
                     kFlags | SWP_NOMOVE);
      break;
    case kCornerTimer:
      if (p.x <= r.left + kMinimumWidth || p.y <= r.top + kMinimumHeight) return;
      ::SetWindowPos(window, nullptr, 0, 0, Width(r) + p.x - anchor_.x, Height(r) + p.y - anchor_.y,
                     kFlags | SWP_NOMOVE);
      break;
    default:
      return;
  }
  // After a resize, the whole window is invalidated so it repaints at its new size.
  bring_up_to_date();
  ::InvalidateRect(window, nullptr, TRUE);
}

// Messages of any other window pass through unhandled.
bool CSkinFrame::HookMessage(Window& window, UINT message, WPARAM wparam, LPARAM lparam,
                             LRESULT& result) {
  if (&window != window_) return false;
  switch (message) {
    // The default creation runs first. The system-menu style is then removed and comes back only
    // while the window is active.
    case WM_CREATE:
      result = window.DefaultWith(message, wparam, lparam);
      window.ModifyStyle(WS_SYSMENU, 0);
      return true;
    case WM_NCCALCSIZE: {
      // The top of the proposed client area moves down by the skin caption's excess over the
      // system caption. If the system caption were 23 pixels high and caption_value_ 24, the top
      // would move by 1.
      const int shift = caption_value_ - ::GetSystemMetrics(SM_CYCAPTION);
      if (wparam) {
        reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0].top += shift;
      } else {
        reinterpret_cast<RECT*>(lparam)->top += shift;
      }
      result = window.DefaultWith(message, wparam, lparam);
      return true;
    }
    case WM_NCPAINT: {
      WindowDC dc(window.hwnd());
      PaintFrame(dc);
      result = 0;
      return true;
    }
    // Returning TRUE lets the activation change go ahead. The frame is repainted to replace what
    // the system would draw.
    case WM_NCACTIVATE: {
      active_ = wparam != 0;
      if (active_) {
        window.ModifyStyle(0, WS_SYSMENU);
      } else {
        window.ModifyStyle(WS_SYSMENU, 0);
      }
      WindowDC dc(window.hwnd());
      PaintFrame(dc);
      result = TRUE;
      return true;
    }
    case WM_PRINT: {
      // PrintWindow and WM_PRINT: the skinned frame, and the client area at
      // its place inside it (the default would draw the system's frame, or
      // put the client at the window's corner).
      if (!(lparam & PRF_NONCLIENT)) return false;
      HDC dc = reinterpret_cast<HDC>(wparam);
      result = 0;
      // When only visible windows are to be printed, a hidden window is reported as handled with
      // nothing drawn.
      if ((lparam & PRF_CHECKVISIBLE) && !::IsWindowVisible(window.hwnd())) return true;
      PaintFrame(dc);
      const RECT outer = window.WindowRect();
      const POINT origin = window.ClientToScreen(POINT{0, 0});
      const RECT client = window.ClientRect();
      // The viewport is moved to the client area's offset inside the window and clipped to the
      // client size. The default call then draws the client at its place within the frame.
      SaveDCScope saved(dc);
      ::OffsetViewportOrgEx(dc, origin.x - outer.left, origin.y - outer.top, nullptr);
      ::IntersectClipRect(dc, 0, 0, client.right, client.bottom);
      window.DefaultWith(WM_PRINT, wparam, lparam & ~static_cast<LPARAM>(PRF_NONCLIENT));
      return true;
    }
    case kThemeCaptionMessageA:
    case kThemeCaptionMessageB:
      result = kNoThemedCaption;
      return true;
    case WM_NCMOUSEMOVE:
      result = OnNcMouseMove(wparam, lparam);
      return true;
    case WM_NCLBUTTONDOWN:
      result = OnNcLButtonDown(wparam, lparam);
      return true;
    case WM_NCLBUTTONUP:
      result = OnNcLButtonUp(wparam, lparam);
      return true;
    case WM_LBUTTONUP:
      if (!client() && !dragging_) return false;  // an ordinary click in the updater
      result = OnLButtonUp(wparam, lparam);
      return true;
    // The updater repaints its whole frame on every move. The client's window refreshes only the
    // screen rectangles.
    case WM_MOVE:
      UpdateScreenRects();
      if (!client()) {
        WindowDC dc(window.hwnd());
        PaintFrame(dc);
      }
      return false;  // the window sees its moves and sizes too
    case WM_SIZE:
      if (client()) UpdateScreenRects();
      return false;
    case WM_CAPTURECHANGED:
      // A drag or resize without the mouse captured would follow the cursor
      // after the button is long released.
      if (reinterpret_cast<HWND>(lparam) != window.hwnd()) StopTimers();
      return false;
    // The drag timer is handled for both kinds. The resize timers are handled only for the
    // client's window. Any other timer id goes to the window.
    case WM_TIMER:
      if (wparam == kDragTimer ||
          (client() &&
           (wparam == kRightEdgeTimer || wparam == kBottomEdgeTimer || wparam == kCornerTimer))) {
        OnTimer(wparam);
        result = 0;
        return true;
      }
      return false;
    default:
      break;
  }
  // The updater keeps the system's hit test, cursor and client mouse moves.
  if (!client()) return false;
  switch (message) {
    case WM_NCHITTEST:
      result = OnNcHitTest(wparam, lparam);
      return true;
    case WM_SETCURSOR:
      result = OnSetCursor();
      return true;
    // A move over the client area ends any edge or corner cursor and shows the arrow.
    case WM_MOUSEMOVE:
      cursor_mode_ = kModeNone;
      ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
      result = window.DefaultWith(message, wparam, lparam);
      return true;
    default:
      return false;
  }
}

}  // namespace zeva
