// The look the client's three pop-up dialogs share (login, card binding,
// update prompt): a borderless window cut to a rounded rectangle, filled with
// a picture that carries its own title bar, a grey outline, a status line in
// orange, dragging by the picture's title band, and a tooltip for the close
// button.
#pragma once

#include <windows.h>

#include "base/text.h"
#include "framework/dialog.h"
#include "framework/gdi.h"
#include "framework/tooltip.h"

namespace zeva {

inline constexpr COLORREF kPopupOutlineColour = RGB(102, 102, 102);
inline constexpr COLORREF kPopupStatusColour = RGB(255, 128, 0);
// The picture's body colour, used as the text background of the static texts.
inline constexpr COLORREF kPopupBodyColour = RGB(242, 242, 242);
inline constexpr COLORREF kPopupLinkColour = RGB(48, 96, 129);
inline constexpr COLORREF kFramedEditColour = RGB(127, 157, 185);
inline constexpr int kPopupCorner = 5;

// True when a point of the window (screen coordinates) lies strictly inside
// its title band: 1 to 299 pixels right of the left edge, 1 to 29 below the top.
bool InPopupTitleBand(const RECT& window, POINT screen_point);

class CPopupDlg : public Dialog {
 public:
  const Text& status_text() const { return status_; }
  HBITMAP background() const { return background_.Get(); }
  const ToolTip& tooltip() const { return tooltip_; }

  // Paints the whole look into `dc` (client coordinates) and sets the window's
  // rounded shape. WM_PAINT goes through here; tests paint into memory.
  void PaintLook(HDC dc);

 protected:
  CPopupDlg(UINT template_id, UINT background_id)
      : Dialog(template_id), background_id_(background_id) {}

  void LoadBackground();
  // Only the top width × height pixels of the picture are stretched (0: all).
  void SetPictureSource(int width, int height) { source_ = {width, height}; }
  // A status line in Arial of `height` pixels, bold, at `at`; the character
  // set tells the font mapper which script the status texts are written in.
  void SetStatusLine(int height, POINT at, BYTE charset = DEFAULT_CHARSET);
  void SetStatus(TextView text);
  // The tooltip with one tool; false (and no tooltip) when it cannot be made.
  bool CreateCloseTooltip(HWND button, TextView text);

  bool PreTranslateMessage(MSG& msg) override;

  ZEVA_MESSAGE_TABLE(CPopupDlg, Dialog);

 private:
  LRESULT OnPaint(WPARAM, LPARAM);
  LRESULT OnEraseBackground(WPARAM, LPARAM);
  LRESULT OnNcHitTest(WPARAM, LPARAM);
  LRESULT OnCtlColorStatic(WPARAM, LPARAM);

  UINT background_id_;
  Bitmap background_;
  SIZE source_ = {0, 0};
  Font status_font_;
  POINT status_at_ = {0, 0};
  Text status_;
  ToolTip tooltip_;
  SIZE shaped_ = {0, 0};  // the size the window's shape was made for
};

}  // namespace zeva
