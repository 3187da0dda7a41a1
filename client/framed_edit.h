// CFramedEdit: an edit control with a one-pixel outline in a colour of its
// owner's choosing, drawn on the parent's surface just outside the control.
#pragma once

#include <windows.h>

#include "framework/window.h"

namespace zeva {

class CFramedEdit : public Window {
 public:
  // Set before the control is first shown.
  void SetFrameColor(COLORREF colour) { frame_colour_ = colour; }
  COLORREF frame_colour() const { return frame_colour_; }

  // The outline along the rectangle one pixel outside the client area, in
  // the parent's coordinates.
  RECT FrameRect() const;
  void DrawFrame() const;

 protected:
  // The edit asks its parent for colours whenever it paints: the moment to
  // draw the outline. The colours themselves stay the parent's choice.
  bool ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

 private:
  COLORREF frame_colour_ = RGB(0, 0, 0);
};

}  // namespace zeva
