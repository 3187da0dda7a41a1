#include "client/popup_look.h"

#include <windowsx.h>

#include "framework/bitmap.h"

namespace zeva {

bool InPopupTitleBand(const RECT& window, POINT p) {
  return p.x > window.left + 1 && p.x < window.left + 299 && p.y > window.top + 1 &&
         p.y < window.top + 29;
}

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(CPopupDlg)
  {WM_PAINT, &CPopupDlg::OnPaint},
  {WM_ERASEBKGND, &CPopupDlg::OnEraseBackground},
  {WM_NCHITTEST, &CPopupDlg::OnNcHitTest},
  {WM_CTLCOLORSTATIC, &CPopupDlg::OnCtlColorStatic},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

void CPopupDlg::LoadBackground() { background_ = LoadBitmapResource(background_id_); }

void CPopupDlg::SetStatusLine(int height, POINT at, BYTE charset) {
  status_font_.Reset(::CreateFontW(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, charset,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_SWISS, L"Arial"));
  status_at_ = at;
}

void CPopupDlg::SetStatus(TextView text) {
  status_ = Text(text);
  Invalidate();
  Update();
}

bool CPopupDlg::CreateCloseTooltip(HWND button, TextView text) {
  if (!tooltip_.Create(hwnd())) return false;
  tooltip_.Activate(true);
  tooltip_.AddTool(button, text);
  return true;
}

bool CPopupDlg::PreTranslateMessage(MSG& msg) {
  if (tooltip_.IsValid()) tooltip_.RelayEvent(msg);
  return false;
}

void CPopupDlg::PaintLook(HDC dc) {
  const RECT client = ClientRect();
  const int width = client.right - client.left, height = client.bottom - client.top;
  if (background_) {
    const SIZE whole = BitmapSize(background_.Get());
    StretchBitmap(dc, client, background_.Get(), source_.cx ? source_.cx : whole.cx,
                  source_.cy ? source_.cy : whole.cy);
  }
  // The shape follows the size; making it anew for an unchanged size would
  // only make the system recompute the same region.
  if (shaped_.cx != width || shaped_.cy != height) {
    // One more pixel each way than the outline: the region leaves out its
    // right and bottom edge, where the outline's last pixels lie.
    ::SetWindowRgn(hwnd(),
                   ::CreateRoundRectRgn(0, 0, width + 1, height + 1, kPopupCorner, kPopupCorner),
                   FALSE);
    shaped_ = {width, height};
  }
  {
    Pen outline = MakePen(PS_SOLID, 1, kPopupOutlineColour);
    SelectScope pen(dc, outline.Get());
    SelectScope brush(dc, ::GetStockObject(NULL_BRUSH));
    ::RoundRect(dc, 0, 0, width, height, kPopupCorner, kPopupCorner);
  }
  if (!status_.empty() && status_font_) {
    SelectScope font(dc, status_font_.Get());
    const int old_mode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF old_colour = ::SetTextColor(dc, kPopupStatusColour);
    ::TextOutW(dc, status_at_.x, status_at_.y, WinStr(status_), static_cast<int>(status_.size()));
    ::SetTextColor(dc, old_colour);
    ::SetBkMode(dc, old_mode);
  }
}

LRESULT CPopupDlg::OnPaint(WPARAM, LPARAM) {
  PaintDC dc(hwnd());
  PaintLook(dc);
  return 0;
}

// The picture covers the whole client area.
LRESULT CPopupDlg::OnEraseBackground(WPARAM, LPARAM) { return TRUE; }

LRESULT CPopupDlg::OnNcHitTest(WPARAM, LPARAM lparam) {
  const LRESULT hit = Default();
  if (hit != HTCLIENT) return hit;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!::GetWindowPlacement(hwnd(), &placement)) return hit;
  const POINT p = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  return InPopupTitleBand(placement.rcNormalPosition, p) ? HTCAPTION : hit;
}

// Static texts and the check box sit on the picture's body colour; their
// brush stays the dialog's own.
LRESULT CPopupDlg::OnCtlColorStatic(WPARAM wparam, LPARAM) {
  const LRESULT brush = Default();
  ::SetBkColor(reinterpret_cast<HDC>(wparam), kPopupBodyColour);
  return brush;
}

}  // namespace zeva
