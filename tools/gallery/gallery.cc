// gallery.exe: every widget of the suite on one screen, for looking at them
// and for screenshots. Run it from a directory that holds the skin folder
// (scripts/screenshot runs it from resources/).
//
//   gallery.exe [--quit-after MS] [--demo-states] [--park-cursor]
//
// --demo-states shows caption items of both frames in their hover state;
// --park-cursor moves the pointer to the screen's corner first, so that it
// rests on none of the widgets.

// <windows.h> comes first: the other Windows headers build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
// clang-format on

#include <cwchar>
#include <string>

#include "tools/gallery/client_window.h"
#include "tools/gallery/updater_window.h"
#include "tools/gallery/widget_sheet.h"

namespace zeva::gallery {
namespace {

constexpr UINT_PTR kQuitTimer = 1;

struct Options {
  UINT quit_after_ms = 0;
  bool demo_states = false;
  bool park_cursor = false;
};

Options ParseOptions() {
  Options options;
  int argc = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  for (int i = 1; argv && i < argc; ++i) {
    std::wstring arg = argv[i];
    if (arg == L"--quit-after" && i + 1 < argc) {
      options.quit_after_ms = static_cast<UINT>(std::wcstoul(argv[++i], nullptr, 10));
    } else if (arg == L"--demo-states") {
      options.demo_states = true;
    } else if (arg == L"--park-cursor") {
      options.park_cursor = true;
    }
  }
  if (argv) ::LocalFree(argv);
  return options;
}

// A caption item shown as the pointer resting on it would show it.
void HoverCaptionItem(Window& window, CSkinFrame& frame, CaptionItem item) {
  RECT r = frame.ItemScreenRect(item);
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  window.SendMessage(WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(p.x, p.y));
}

void CALLBACK QuitTimer(HWND, UINT, UINT_PTR, DWORD) { ::PostQuitMessage(0); }

int Run() {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  Options options = ParseOptions();
  if (options.park_cursor)
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);

  ClientWindow client;
  UpdaterWindow updater;
  WidgetSheet sheet;
  if (!client.Create() || !updater.Create() || !sheet.Create()) return 1;
  client.SetPosition(16, 16);
  updater.SetPosition(840, 16);
  sheet.SetPosition(16, 566);
  for (Window* window : {static_cast<Window*>(&client), static_cast<Window*>(&updater),
                         static_cast<Window*>(&sheet)}) {
    window->Show(SW_SHOWNOACTIVATE);
    window->Update();
  }
  if (options.demo_states) {
    HoverCaptionItem(client, client.frame(), CaptionItem::kHome);
    HoverCaptionItem(updater, updater.frame(), CaptionItem::kClose);
  }
  if (options.quit_after_ms) ::SetTimer(nullptr, kQuitTimer, options.quit_after_ms, &QuitTimer);

  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (client.IsWindow() && ::IsDialogMessageW(client.hwnd(), &msg)) continue;
    if (updater.IsWindow() && ::IsDialogMessageW(updater.hwnd(), &msg)) continue;
    if (sheet.IsWindow() && ::IsDialogMessageW(sheet.hwnd(), &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace
}  // namespace zeva::gallery

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    return zeva::gallery::Run();
  } catch (...) {
    return 1;
  }
}
