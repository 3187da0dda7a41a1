// CLinkLabel: a static text control that looks like a link. The text is drawn
// in a chosen colour on a transparent background, optionally underlined, the
// pointer becomes a hand over it, and a click reaches the owner as the static
// control's click notification. The label itself opens nothing.
#pragma once

#include <windows.h>

#include "framework/handle.h"
#include "framework/window.h"

namespace zeva {

class CLinkLabel : public Window {
 public:
  CLinkLabel() = default;

  void SetTextColor(COLORREF colour);
  // flag 1 draws a line under the text in `colour`, 0 draws none.
  void SetUnderline(int flag, COLORREF colour);
  // Kept for the owner's sake; the label paints no background with it.
  void SetFillColor(COLORREF colour) { fill_colour_ = colour; }

  COLORREF text_colour() const { return text_colour_; }
  COLORREF fill_colour() const { return fill_colour_; }
  bool underline() const { return underline_ != 0; }
  HCURSOR hand_cursor() const { return hand_cursor_; }

  // Paints the label into `dc` (client coordinates).
  void Paint(HDC dc) const;

 protected:
  void PreSubclassWindow() override;

  ZEVA_MESSAGE_TABLE(CLinkLabel, Window);

 private:
  LRESULT OnPaint(WPARAM, LPARAM);
  LRESULT OnPrintClient(WPARAM, LPARAM);
  LRESULT OnSetCursor(WPARAM, LPARAM);
  void LoadHandCursor();

  COLORREF text_colour_ = RGB(0, 0, 0);
  int underline_ = 0;
  COLORREF underline_colour_ = RGB(0, 0, 255);
  COLORREF fill_colour_ = RGB(255, 255, 255);
  ScopedCursor own_cursor_;        // the copy taken from winhlp32.exe
  HCURSOR hand_cursor_ = nullptr;  // that copy, or the system's shared hand
};

}  // namespace zeva
