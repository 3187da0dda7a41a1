#include "client/zeva_app.h"

#include <commctrl.h>
#include <ole2.h>

#include "client/main_dlg.h"
#include "client/single_instance.h"
#include "client/update_check.h"
#include "client/update_tip_dlg.h"
#include "framework/inet.h"
#include "framework/message_box.h"

namespace zeva {
namespace {
CZevaApp* g_app = nullptr;
}  // namespace

CZevaApp& TheApp() { return *g_app; }

// 7. The main window, run until the user leaves; the program then ends.
static void RunMainWindow(CZevaApp& app) {
  CMainDlg main_window(app.Session(), WinInetFactory());
  main_window.DoModal(nullptr);
  app.SetMainWindow(nullptr);
}

CZevaApp::CZevaApp() {
  g_app = this;
  session_.program_directory = ProgramDirectory();
}

CZevaApp::~CZevaApp() {
  if (ole_initialized_) OleUninitialize();
  if (guard_) CloseHandle(guard_);
  if (g_app == this) g_app = nullptr;
}

bool CZevaApp::InitInstance() {
  // 1. One copy at a time.
  switch (TakeInstanceGuard(&guard_)) {
    case GuardResult::kCannotCreate:
      ShowMessage(nullptr, u"세마포어 생성이 안됩니다. 프래그램이 종료되었습니다!  ");
      return false;
    case GuardResult::kRaisedOther:
      return false;
    case GuardResult::kOtherNotFound:
      ShowMessage(nullptr, u"이미 실행중인 응용프로그램이 1개 있지만 메인창을 찾을수 없습니다. ");
      break;
    case GuardResult::kFirstCopy:
      break;
  }

  // 2. Common controls and the hosting of ActiveX controls (the player).
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  ole_initialized_ = SUCCEEDED(OleInitialize(nullptr));

  // 3 to 6. The pending usage report, then the version the service announces;
  // when the user takes the update, the updater carries on and we end here.
  CStartupUpdateUi update_ui(ProgramDirectory());
  if (RunStartupChecks(ProgramDirectory(), WinInetFactory(), update_ui) == StartupPath::kUpdater) {
    return false;
  }

  RunMainWindow(*this);
  return false;
}

}  // namespace zeva
