#include "widgets/control_button.h"

#include "framework/bitmap.h"

namespace zeva {
namespace {

// The face is copied from the image's origin over the whole item rectangle;
// an image of another size is neither clipped nor scaled here.
void CopyFace(HDC dc, const RECT& item, HBITMAP image) {
  if (!image) return;
  CopyBitmap(dc, 0, 0, item.right - item.left, item.bottom - item.top, image);
}

}  // namespace

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(CControlButton)
  {WM_MOUSEMOVE, &CControlButton::OnMouseMove},
  {WM_MOUSEHOVER, &CControlButton::OnMouseHover},
  {WM_MOUSELEAVE, &CControlButton::OnMouseLeave},
  {zeva::Reflected(WM_DRAWITEM), &CControlButton::OnDrawItem},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

void CControlButton::SetBitmaps(UINT hover_id, UINT normal_id, UINT pressed_id, UINT disabled_id) {
  SetBitmaps(LoadBitmapResource(hover_id), LoadBitmapResource(normal_id),
             LoadBitmapResource(pressed_id), LoadBitmapResource(disabled_id));
}

void CControlButton::SetBitmaps(Bitmap hover, Bitmap normal, Bitmap pressed, Bitmap disabled) {
  // Assigning releases the previous set.
  hover_ = std::move(hover);
  normal_ = std::move(normal);
  pressed_ = std::move(pressed);
  disabled_ = std::move(disabled);
}

void CControlButton::PreSubclassWindow() {
  // The button type is the low four style bits: owner-drawn replaces push or
  // default push, so the face comes to DrawItem.
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

void CControlButton::DrawItem(const DRAWITEMSTRUCT& draw) {
  CopyFace(draw.hDC, draw.rcItem, hovering_ ? hover_.Get() : normal_.Get());
  if (draw.itemState & ODS_SELECTED) CopyFace(draw.hDC, draw.rcItem, pressed_.Get());
}

LRESULT CControlButton::OnMouseMove(WPARAM, LPARAM) {
  if (!tracking_) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE | TME_HOVER;
    track.hwndTrack = hwnd();
    track.dwHoverTime = 1;
    tracking_ = ::TrackMouseEvent(&track) ? 1 : 0;
  }
  return Default();
}

LRESULT CControlButton::OnMouseHover(WPARAM, LPARAM) {
  hovering_ = 1;
  Invalidate(true);
  return 0;
}

LRESULT CControlButton::OnMouseLeave(WPARAM, LPARAM) {
  hovering_ = 0;
  tracking_ = 0;
  Invalidate(false);
  return 0;
}

LRESULT CControlButton::OnDrawItem(WPARAM, LPARAM lparam) {
  DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
  return TRUE;
}

}  // namespace zeva
