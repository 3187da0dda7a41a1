/*
 * Runs the updater. It starts common controls, COM and Windows Sockets, then lets the command line
 * override the configured server-list URL and auto-update flag. It then shows the update dialog
 * modally and undoes what it started. The client is started again on both the socket-failure path
 * and the normal path.
 */
#include "updater/patchkin_app.h"

#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "framework/message_box.h"
#include "framework/resources.h"
#include "resources/patchkin_ids.h"
#include "updater/command_line.h"
#include "updater/install.h"
#include "updater/patchkin_dlg.h"

namespace zeva {

CPatchkinApp::CPatchkinApp(TextView command_line)
    : command_line_(command_line), server_list_url_(ConfiguredServerListUrl(ProgramDirectory())) {}

CPatchkinApp::~CPatchkinApp() = default;

bool CPatchkinApp::InitInstance() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // Only a successful COM start is matched by the CoUninitialize at the end.
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));

  WSADATA sockets = {};
  if (WSAStartup(MAKEWORD(2, 2), &sockets) != 0) {
    wchar_t text[128] = {};
    LoadStringW(ResourceInstance(), IDS_SOCKETS_FAILED, text, 128);
    ShowMessage(nullptr, FromWin(text), MB_OK);
  } else {
    ApplyCommandLine(command_line_, &server_list_url_, &auto_update_);
    CPatchkinDlg dialog(PatchkinSettings{ProgramDirectory(), server_list_url_, auto_update_});
    SetMainWindow(nullptr);
    dialog.DoModal();
    SetMainWindow(nullptr);
    WSACleanup();
  }

  if (com) CoUninitialize();
  StartClient(ProgramDirectory());
  return false;
}

}  // namespace zeva
