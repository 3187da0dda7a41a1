#include "adpopup/about_dlg.h"

#include "resources/glimter_ids.h"

namespace zeva {

// Everything the box shows is in its template; 确定 (IDOK) and the close box end it.
CAboutDlg::CAboutDlg() : Dialog(IDD_ABOUTBOX) {}

}  // namespace zeva
