#include "adpopup/about_dlg.h"

#include "resources/glimter_ids.h"

namespace zeva {

// Everything the box shows is in its template; 确定 (IDOK) and the close box end it.
CAboutDlg::CAboutDlg() : Dialog(IDD_ABOUTBOX) {}

BOOL CAboutDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (HWND owner = ::GetWindow(hwnd(), GW_OWNER)) {
    RECT over{};
    ::GetWindowRect(owner, &over);
    const RECT box = WindowRect();
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    SetPosition((over.left + over.right - width) / 2, (over.top + over.bottom - height) / 2);
  }
  return TRUE;
}

}  // namespace zeva
