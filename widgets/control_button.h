// CControlButton: a push button that shows bitmaps instead of a system face.
// The normal image while the mouse is elsewhere, the hover image once the
// mouse rests on it, and the pressed image copied over either while it is held
// down. Focus, default and disabled states change nothing; the disabled image
// is kept but never drawn. No text, no focus mark.
#pragma once

#include <windows.h>

#include "framework/gdi.h"
#include "framework/window.h"

namespace zeva {

class CControlButton : public Window {
 public:
  CControlButton() = default;

  // Loads the four bitmaps from the program's resources, in this argument
  // order, releasing the ones loaded before. A missing resource leaves that
  // image empty. Does not repaint.
  void SetBitmaps(UINT hover_id, UINT normal_id, UINT pressed_id, UINT disabled_id);
  // The same with pictures made elsewhere; the button takes them over.
  void SetBitmaps(Bitmap hover, Bitmap normal, Bitmap pressed, Bitmap disabled);

  bool hovering() const { return hovering_ != 0; }
  bool tracking() const { return tracking_ != 0; }

 protected:
  void PreSubclassWindow() override;
  virtual void DrawItem(const DRAWITEMSTRUCT& draw);

  ZEVA_MESSAGE_TABLE(CControlButton, Window);

 private:
  LRESULT OnMouseMove(WPARAM, LPARAM);
  LRESULT OnMouseHover(WPARAM, LPARAM);
  LRESULT OnMouseLeave(WPARAM, LPARAM);
  LRESULT OnDrawItem(WPARAM, LPARAM);

  Bitmap normal_;
  Bitmap pressed_;
  Bitmap disabled_;
  Bitmap hover_;
  int hovering_ = 0;
  int tracking_ = 0;
};

}  // namespace zeva
