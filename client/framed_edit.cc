/*
 * Draws a one-pixel outline on the parent's client area each time the edit's reflected colour
 * request arrives, which happens whenever the edit paints.
 */
#include "client/framed_edit.h"

#include "framework/gdi.h"
#include "framework/message_table.h"

namespace zeva {

RECT CFramedEdit::FrameRect() const {
  // The client rectangle is mapped into the parent's coordinates, then grown by one pixel on every
  // side so the outline lies just outside the edit.
  RECT rect = ClientRect();
  ::MapWindowPoints(hwnd(), ::GetParent(hwnd()), reinterpret_cast<POINT*>(&rect), 2);
  ::InflateRect(&rect, 1, 1);
  return rect;
}

void CFramedEdit::DrawFrame() const {
  HWND parent = ::GetParent(hwnd());
  if (!parent) return;
  const RECT rect = FrameRect();
  ClientDC dc(parent);
  Brush brush = MakeSolidBrush(frame_colour_);
  ::FrameRect(dc, &rect, brush.Get());
}

bool CFramedEdit::ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  if (message == kReflectBase + WM_CTLCOLOREDIT) DrawFrame();
  return Window::ProcessMessage(message, wparam, lparam, result);
}

}  // namespace zeva
