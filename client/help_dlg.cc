/*
 * Builds the help box when the dialog initialises. It attaches the close button, gives both text
 * columns one font and fills them with the key and action texts, then sizes the box and centres it
 * on the owner's monitor. Static controls are coloured on the popup body colour with the brush
 * made here. The close button ends the dialog with IDCANCEL.
 */
#include "client/help_dlg.h"

#include "resources/zeva_popup_ids.h"

namespace zeva {
namespace {

// The box's fixed size in pixels, used both by SetSize and by the centring arithmetic.
constexpr int kWidth = 302;
constexpr int kHeight = 184;

}  // namespace

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(CHelpDlg)
  {zeva::Command(IDC_HELP_CLOSE), &CHelpDlg::OnClose},
  {WM_CTLCOLORSTATIC, &CHelpDlg::OnCtlColorStatic},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

CHelpDlg::CHelpDlg() : CPopupDlg(IDD_HELP, IDB_HELP_BACKGROUND) {}

BOOL CHelpDlg::OnInitDialog() {
  Attach(IDC_HELP_CLOSE, close_button_);
  // The font is kept in a member because WM_SETFONT does not hand ownership to the statics, so the
  // font must live as long as they do.
  text_font_.Reset(::CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                 DEFAULT_PITCH | FF_SWISS, L"NanumGothic"));
  body_brush_ = MakeSolidBrush(kPopupBodyColour);
  for (UINT id : {IDC_HELP_KEYS, IDC_HELP_ACTIONS}) {
    ::SendMessageW(Item(id), WM_SETFONT, reinterpret_cast<WPARAM>(text_font_.Get()), FALSE);
  }
  SetItemText(IDC_HELP_KEYS, kHelpKeysText);
  SetItemText(IDC_HELP_ACTIONS, kHelpActionsText);
  LoadBackground();
  SetSize(kWidth, kHeight);
  // Centred on the owner's monitor: the owner may be the full-screen picture
  // of another monitor.
  HWND owner = ::GetWindow(hwnd(), GW_OWNER);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(owner ? owner : hwnd(), MONITOR_DEFAULTTONEAREST),
                    &monitor);
  const RECT& work = monitor.rcWork;
  // Example: a work area from 0 to 1920 wide and 0 to 1080 high gives a left edge of (1920 - 302)
  // / 2 = 809 and a top edge of (1080 - 184) / 2 = 448.
  SetPosition(work.left + (work.right - work.left - kWidth) / 2,
              work.top + (work.bottom - work.top - kHeight) / 2);
  // Two columns under the title band.
  ::MoveWindow(Item(IDC_HELP_KEYS), 20, 42, 124, 134, FALSE);
  ::MoveWindow(Item(IDC_HELP_ACTIONS), 150, 42, 142, 134, FALSE);
  close_button_.Move(275, 2, 21, 21);
  close_button_.SetBitmaps(IDB_POPUP_CLOSE_HOVER, IDB_POPUP_CLOSE_NORMAL, IDB_POPUP_CLOSE_PRESSED,
                           IDB_POPUP_CLOSE_NORMAL);
  CreateCloseTooltip(close_button_.hwnd(), kHelpCloseTip);
  return TRUE;
}

// The texts lie on the picture's body, whole boxes and all.
LRESULT CHelpDlg::OnCtlColorStatic(WPARAM wparam, LPARAM) {
  HDC dc = reinterpret_cast<HDC>(wparam);
  ::SetBkColor(dc, kPopupBodyColour);
  ::SetTextColor(dc, RGB(40, 40, 40));
  // The returned brush fills the statics' background. It is a member so that it outlives this
  // message.
  return reinterpret_cast<LRESULT>(body_brush_.Get());
}

LRESULT CHelpDlg::OnClose(WPARAM, LPARAM) {
  EndDialog(IDCANCEL);
  return 0;
}

}  // namespace zeva
