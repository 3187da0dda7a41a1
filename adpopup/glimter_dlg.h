// CGlimterDlg: the ad popup. A frameless 700 × 450 window at the top left of
// the screen that draws the ad picture afresh at every paint, is dragged by
// its top 25 pixels and closes from its image button.
#pragma once

#include <windows.h>

#include "base/text.h"
#include "framework/dialog.h"
#include "widgets/control_button.h"

namespace zeva {

class CGlimterDlg : public Dialog {
 public:
  // `picture_path`: the ad picture, read at every paint.
  explicit CGlimterDlg(Text picture_path);

  static constexpr int kWidth = 700;
  static constexpr int kHeight = 450;
  // The band at the top that drags the window.
  static constexpr int kDragBandHeight = 25;
  static constexpr DWORD kCloseDelayMs = 500;

  const RECT& client_rect() const { return client_rect_; }

  // Paints the client area into `dc`: the picture stretched over 700 × 450,
  // or the placeholder when it cannot be drawn.
  void PaintClient(HDC dc) const;

 protected:
  BOOL OnInitDialog() override;

  ZEVA_MESSAGE_TABLE(CGlimterDlg, Dialog);

 private:
  LRESULT OnSysCommandAbout(WPARAM, LPARAM);
  LRESULT OnPaint(WPARAM, LPARAM);
  LRESULT OnEraseBackground(WPARAM, LPARAM);
  LRESULT OnPrintClient(WPARAM, LPARAM);
  LRESULT OnNcHitTest(WPARAM, LPARAM);
  LRESULT OnCloseButton(WPARAM, LPARAM);

  void AddAboutToWindowMenu() const;
  void PaintIcon(HDC dc) const;

  Text picture_path_;
  HICON icon_ = nullptr;  // shared icon of the resources, never destroyed
  RECT client_rect_{};
  CControlButton close_button_;
};

}  // namespace zeva
