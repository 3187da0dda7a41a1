// zeva-driver: the end-to-end driver as a console program, for scripts that
// show the client (make demo, screenshots):
//
//   zeva-driver wait [MS]          waits for the main window and a filled tree
//   zeva-driver play G C           double-clicks channel C of group G
//   zeva-driver hover G C          moves the pointer over channel C of group G
//   zeva-driver select G C         selects channel C of group G (focus on the tree)
//   zeva-driver tree-menu G C      right-clicks channel C of group G
//   zeva-driver tray-menu          right-clicks the tray icon
//   zeva-driver hide-list | show-list | about | escape | close
//
// Exit status 0 when the step was done, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "tests/e2e/driver/client_driver.h"

using namespace zeva::driver;

namespace {

bool PointerTo(HWND main, int group, int channel, POINT* client) {
  *client = ChannelPoint(main, group, channel);
  if (client->x < 0) return false;
  POINT screen = *client;
  ::ClientToScreen(Tree(main), &screen);
  ::SetCursorPos(screen.x, screen.y);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zeva-driver COMMAND [ARGS]\n");
    return 2;
  }
  const std::wstring command = argv[1];
  const int a = argc > 2 ? _wtoi(argv[2]) : 0;
  const int b = argc > 3 ? _wtoi(argv[3]) : 0;
  HWND main = WaitForMainWindow(0, command == L"wait" && argc > 2 ? DWORD(a) : 20000);
  if (!main) {
    std::fprintf(stderr, "zeva-driver: no main window\n");
    return 1;
  }
  if (command == L"wait") return WaitFor([&] { return ItemCount(main) > 0; }, 20000) ? 0 : 1;
  if (command == L"play") return DoubleClickChannel(main, a, b) ? 0 : 1;
  if (command == L"select") {
    // A click on the row: the tree selects it and takes the focus.
    POINT p{};
    if (!PointerTo(main, a, b, &p)) return 1;
    ::PostMessageW(Tree(main), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    ::PostMessageW(Tree(main), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    return 0;
  }
  if (command == L"hover") {
    POINT p{};
    if (!PointerTo(main, a, b, &p)) return 1;
    ::PostMessageW(Tree(main), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    return 0;
  }
  if (command == L"tree-menu") {
    POINT p{};
    if (!PointerTo(main, a, b, &p)) return 1;
    ::PostMessageW(Tree(main), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
    ::PostMessageW(Tree(main), WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    return 0;
  }
  if (command == L"tray-menu") {
    RECT r{};
    ::GetWindowRect(main, &r);
    ::SetCursorPos(r.left + 120, r.top + 60);
    return OpenTrayMenu(main) ? 0 : 1;
  }
  if (command == L"hide-list") return ClickButton(main, kHideListId) ? 0 : 1;
  if (command == L"show-list") return ClickButton(main, kShowListId) ? 0 : 1;
  if (command == L"about") return ::PostMessageW(main, WM_COMMAND, kTrayAbout, 0) ? 0 : 1;
  if (command == L"escape") {
    // Closes an open menu (its loop reads the keys of the client's thread).
    ::PostMessageW(main, WM_KEYDOWN, VK_ESCAPE, 1);
    ::PostMessageW(main, WM_KEYUP, VK_ESCAPE, 0xC0000001);
    return 0;
  }
  if (command == L"close") return ::PostMessageW(main, WM_CLOSE, 0, 0) ? 0 : 1;
  std::fprintf(stderr, "zeva-driver: unknown command\n");
  return 2;
}
