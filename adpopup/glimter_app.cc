/*
 * Runs the whole program inside InitInstance: it registers the common control classes, keeps GDI+
 * running while the popup lives and shows the popup modally.
 */
#include "adpopup/glimter_app.h"

#include <commctrl.h>

#include "adpopup/glimter_dlg.h"
#include "adpopup/graphics_library.h"

namespace zeva {

Text CGlimterApp::PicturePath() const { return ProgramDirectory() + u"\\Image" + u"\\adv.jpg"; }

bool CGlimterApp::InitInstance() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_USEREX_CLASSES | ICC_COOL_CLASSES |
                   ICC_INTERNET_CLASSES | ICC_PAGESCROLLER_CLASS | ICC_NATIVEFNTCTL_CLASS |
                   ICC_STANDARD_CLASSES | ICC_LINK_CLASS;
  ::InitCommonControlsEx(&controls);

  // Declared before the dialog so that GDI+ outlives it, because the dialog is destroyed first at
  // the end of the scope.
  GraphicsLibrary graphics;  // shut down when the window has ended
  CGlimterDlg dialog(PicturePath());
  dialog.DoModal();
  SetMainWindow(nullptr);
  return false;
}

}  // namespace zeva
